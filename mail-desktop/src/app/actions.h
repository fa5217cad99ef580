// The registry of the program's 35 actions (their names are
// ui/action_names.h), the 24 handlers of the root view and the 18
// application-level handlers.
#pragma once

#include "shell/sections.h"
#include "qui/action.h"
#include "ui/action_names.h"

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
