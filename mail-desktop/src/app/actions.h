// The program's 35 actions ("quillery::<Name>"), their registry, the 24
// handlers of the root view and the 18 application-level handlers.
#pragma once

#include "app/sections.h"
#include "qui/action.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qui {
class Window;
class Div;
}  // namespace qui

namespace quillery {

class MailApp;

namespace actions {
inline constexpr std::string_view ArchiveSelection = "quillery::ArchiveSelection";
inline constexpr std::string_view CheckForUpdates = "quillery::CheckForUpdates";
inline constexpr std::string_view CloseOverlay = "quillery::CloseOverlay";
inline constexpr std::string_view CloseWindow = "quillery::CloseWindow";
inline constexpr std::string_view ComposeMail = "quillery::ComposeMail";
inline constexpr std::string_view DeleteSelection = "quillery::DeleteSelection";
inline constexpr std::string_view ExtendNext = "quillery::ExtendNext";
inline constexpr std::string_view ExtendPrevious = "quillery::ExtendPrevious";
inline constexpr std::string_view ForwardMessage = "quillery::ForwardMessage";
inline constexpr std::string_view HideApp = "quillery::HideApp";
inline constexpr std::string_view HideOthers = "quillery::HideOthers";
inline constexpr std::string_view Minimize = "quillery::Minimize";
inline constexpr std::string_view NextField = "quillery::NextField";
inline constexpr std::string_view NextMessage = "quillery::NextMessage";
inline constexpr std::string_view OpenSettings = "quillery::OpenSettings";
inline constexpr std::string_view PreviousField = "quillery::PreviousField";
inline constexpr std::string_view PreviousMessage = "quillery::PreviousMessage";
inline constexpr std::string_view Quit = "quillery::Quit";
inline constexpr std::string_view ReplyAllMessage = "quillery::ReplyAllMessage";
inline constexpr std::string_view ReplyMessage = "quillery::ReplyMessage";
inline constexpr std::string_view SaveDraft = "quillery::SaveDraft";
inline constexpr std::string_view SearchMail = "quillery::SearchMail";
inline constexpr std::string_view SelectAllMessages = "quillery::SelectAllMessages";
inline constexpr std::string_view SendMail = "quillery::SendMail";
inline constexpr std::string_view ShowAll = "quillery::ShowAll";
inline constexpr std::string_view ShowAwaiting = "quillery::ShowAwaiting";
inline constexpr std::string_view ShowHome = "quillery::ShowHome";
inline constexpr std::string_view ShowInbox = "quillery::ShowInbox";
inline constexpr std::string_view ShowSent = "quillery::ShowSent";
inline constexpr std::string_view ShowSupport = "quillery::ShowSupport";
inline constexpr std::string_view ShowTasks = "quillery::ShowTasks";
inline constexpr std::string_view SyncNow = "quillery::SyncNow";
inline constexpr std::string_view ToggleFlagSelection = "quillery::ToggleFlagSelection";
inline constexpr std::string_view ToggleReadSelection = "quillery::ToggleReadSelection";
inline constexpr std::string_view Zoom = "quillery::Zoom";
}  // namespace actions

// Every action name of the program, in alphabetical order.
std::span<const std::string_view> registered_action_names();

// The action named exactly so (case matters); the data that came with the
// name is dropped. None for a name that is not registered.
std::optional<qui::Action> build_action(std::string_view name, const QVariant& data = {});

// Whether a key binding, a menu item or a handler may name this action: one
// of the program's or one of a text input's. A misspelt name is none.
bool is_registered_action(std::string_view name);

// The names the root view's and the application-level handlers answer to.
std::vector<std::string_view> handled_action_names();

// The root view's 24 handlers, on the root element, in their fixed order.
void register_root_actions(qui::Div& root, const std::shared_ptr<MailApp>& app);

// The platform requests of the application-level handlers.
struct PlatformRequests {
    std::function<void()> quit, hide_app, hide_others, show_all;
    // A tray icon keeps the program reachable: only then may closing the main
    // window with `menuBarIcon` on leave it open.
    bool tray_icon = false;
};

// The 18 application-level handlers, registered once at start-up. `main_window`
// finds the main window (none once it has closed).
void register_app_actions(std::function<qui::Window*()> main_window, PlatformRequests platform);

}  // namespace quillery
