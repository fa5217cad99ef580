/*
 * Maps action names to the code that runs them, at two levels. The root view's handlers act on the
 * app they were registered with, while the application-level ones look up the main window each
 * time and reach the app through its root view. Both take their commands from command_for, so a
 * shared action does the same at either level, search excepted. List actions exist only on the
 * root view and are dropped while an overlay is open. Handlers hold the app weakly or find it
 * anew, so a late action does nothing once it is gone.
 */
#include "app/actions.h"

#include "app/mail_app.h"
#include "qui/app.h"
#include "qui/div.h"
#include "qui/executor.h"
#include "i18n/translator.h"
#include "input/text_input_actions.h"
#include "palette/palette.h"
#include "mailbox/mailbox_commands.h"

#include <algorithm>

namespace quillery {

namespace {

// The array size must equal the number of names: a larger one would pad the list with empty names,
// and build_action would then accept an empty name.
constexpr std::array<std::string_view, 35> kActionNames{
    actions::ArchiveSelection, actions::CheckForUpdates, actions::CloseOverlay,    actions::CloseWindow,
    actions::ComposeMail,      actions::DeleteSelection, actions::ExtendNext,      actions::ExtendPrevious,
    actions::ForwardMessage,   actions::HideApp,         actions::HideOthers,      actions::Minimize,
    actions::NextField,        actions::NextMessage,     actions::OpenSettings,    actions::PreviousField,
    actions::PreviousMessage,  actions::Quit,            actions::ReplyAllMessage, actions::ReplyMessage,
    actions::SaveDraft,        actions::SearchMail,      actions::SelectAllMessages, actions::SendMail,
    actions::ShowAll,          actions::ShowAwaiting,    actions::ShowHome,        actions::ShowInbox,
    actions::ShowSent,         actions::ShowSupport,     actions::ShowTasks,       actions::SyncNow,
    actions::ToggleFlagSelection, actions::ToggleReadSelection, actions::Zoom};

using AppCommand = std::function<void(MailApp&, qui::Window&)>;

// What the root view does for an action, as one table the root and the
// application level share.
AppCommand command_for(std::string_view name) {
    using namespace actions;
    if (name == ComposeMail) return [](MailApp& a, qui::Window&) { a.open_composer_window({}); };
    if (name == SearchMail) return [](MailApp& a, qui::Window& w) { toggle_palette(a.palette, a, a.palette_input, w); };
    if (name == SyncNow) return [](MailApp& a, qui::Window&) { a.sync_now(); };
    if (name == ShowHome) return [](MailApp& a, qui::Window&) { a.navigate(Section::home()); };
    if (name == ShowInbox) return [](MailApp& a, qui::Window&) { a.navigate(Section::inbox()); };
    if (name == ShowAwaiting)
        return [](MailApp& a, qui::Window&) { a.navigate(Section::mailbox(MailboxScope::awaiting_reply())); };
    if (name == ShowSent)
        return [](MailApp& a, qui::Window&) { a.navigate(Section::mailbox(MailboxScope::unified(FolderRole::sent))); };
    if (name == ShowTasks) return [](MailApp& a, qui::Window&) { a.navigate(Section::tasks()); };
    if (name == OpenSettings) return [](MailApp& a, qui::Window&) { a.navigate(Section::settings(SettingsPage::General)); };
    if (name == ShowSupport) return [](MailApp& a, qui::Window&) { a.navigate(Section::settings(SettingsPage::Support)); };
    if (name == CheckForUpdates) return [](MailApp& a, qui::Window&) { a.check_for_updates(true); };
    // Closing the overlay belongs here and not among the list commands, because those are blocked
    // for as long as an overlay is open.
    if (name == CloseOverlay) return [](MailApp& a, qui::Window& w) { a.close_overlay(&w); };
    // The empty command tells register_root_actions to look in list_command_for instead.
    return nullptr;
}

// The list actions: nothing while a sheet, a confirmation or the palette is open.
AppCommand list_command_for(std::string_view name) {
    using namespace actions;
    if (name == NextMessage) return [](MailApp& a, qui::Window&) { a.move_selection(1, false); };
    if (name == PreviousMessage) return [](MailApp& a, qui::Window&) { a.move_selection(-1, false); };
    if (name == ExtendNext) return [](MailApp& a, qui::Window&) { a.move_selection(1, true); };
    if (name == ExtendPrevious) return [](MailApp& a, qui::Window&) { a.move_selection(-1, true); };
    if (name == SelectAllMessages)
        return [](MailApp& a, qui::Window&) {
            // select_all_messages receives the mailbox alone, not the app, so the app's notify is
            // called here.
            select_all_messages(a.mailbox);
            a.notify();
        };
    if (name == DeleteSelection) return [](MailApp& a, qui::Window&) { a.move_to_trash(selected_message_ids(a, a.mailbox)); };
    if (name == ArchiveSelection)
        return [](MailApp& a, qui::Window&) { a.move_messages(selected_message_ids(a, a.mailbox), FolderRole::archive); };
    if (name == ToggleFlagSelection) return [](MailApp& a, qui::Window&) { a.toggle_flag_selection(); };
    if (name == ToggleReadSelection) return [](MailApp& a, qui::Window&) { a.toggle_read_selection(); };
    if (name == ReplyMessage) return [](MailApp& a, qui::Window&) { a.reply_to_selected(ComposerKind::Reply); };
    if (name == ReplyAllMessage) return [](MailApp& a, qui::Window&) { a.reply_to_selected(ComposerKind::ReplyAll); };
    if (name == ForwardMessage) return [](MailApp& a, qui::Window&) { a.reply_to_selected(ComposerKind::Forward); };
    // A root action missing from both tables would be registered with an empty command, and
    // running an empty std::function throws std::bad_function_call.
    return nullptr;
}

// The first twelve names resolve through command_for, the last twelve through list_command_for.
// Which table knows a name, not its position here, decides whether an open overlay blocks it.
constexpr std::array<std::string_view, 24> kRootActions{
    actions::ComposeMail,      actions::SearchMail,        actions::SyncNow,          actions::ShowHome,
    actions::ShowInbox,        actions::ShowAwaiting,      actions::ShowSent,         actions::ShowTasks,
    actions::OpenSettings,     actions::ShowSupport,       actions::CheckForUpdates,  actions::CloseOverlay,
    actions::NextMessage,      actions::PreviousMessage,   actions::ExtendNext,       actions::ExtendPrevious,
    actions::SelectAllMessages, actions::DeleteSelection,  actions::ArchiveSelection, actions::ToggleFlagSelection,
    actions::ToggleReadSelection, actions::ReplyMessage,   actions::ReplyAllMessage,  actions::ForwardMessage};

// Each name here needs an entry in command_for, since register_app_actions does not consult
// list_command_for. All eleven are also root actions.
constexpr std::array<std::string_view, 11> kMainWindowActions{
    actions::ComposeMail, actions::OpenSettings, actions::ShowSupport, actions::CheckForUpdates,
    actions::SyncNow,     actions::ShowHome,     actions::ShowInbox,   actions::ShowAwaiting,
    actions::ShowSent,    actions::ShowTasks,    actions::SearchMail};

// The application-level handlers that ask the platform or act on the window.
constexpr std::array<std::string_view, 7> kPlatformActions{actions::Quit,     actions::HideApp, actions::HideOthers,
                                                           actions::ShowAll,  actions::Minimize, actions::Zoom,
                                                           actions::CloseWindow};

// Gives null when the window's root view is not a MailApp, so callers must test the result.
std::shared_ptr<MailApp> app_of(qui::Window& window) {
    return std::dynamic_pointer_cast<MailApp>(window.root_view());
}

}  // namespace

std::span<const std::string_view> registered_action_names() { return kActionNames; }

// Matching is a linear search for the exact name, and the returned action carries empty data
// whatever the caller passed.
std::optional<qui::Action> build_action(std::string_view name, const QVariant&) {
    if (std::find(kActionNames.begin(), kActionNames.end(), name) == kActionNames.end()) return std::nullopt;
    return qui::Action{std::string(name), {}};
}

bool is_registered_action(std::string_view name) {
    if (build_action(name)) return true;
    // Text input actions are kept in their own list; build_action returns none for them although
    // they count as registered here.
    const auto inputs = text_input_actions();
    return std::any_of(inputs.begin(), inputs.end(), [&](const TextInputAction& a) { return a.name == name; });
}

// The eleven main-window names also occur among the root actions, so they appear twice: 24 + 7 +
// 11 gives 42 entries for 31 distinct names. Code that counts handlers must not take the size for
// a number of actions.
std::vector<std::string_view> handled_action_names() {
    std::vector<std::string_view> names(kRootActions.begin(), kRootActions.end());
    names.insert(names.end(), kPlatformActions.begin(), kPlatformActions.end());
    names.insert(names.end(), kMainWindowActions.begin(), kMainWindowActions.end());
    return names;
}

void register_root_actions(qui::Div& root, const std::shared_ptr<MailApp>& app) {
    std::weak_ptr<MailApp> weak = app;
    for (std::string_view name : kRootActions) {
        AppCommand command = command_for(name);
        // Being unknown to command_for is what marks a list action; this must be read before the
        // next line fills the command in.
        const bool list_action = !command;
        if (list_action) command = list_command_for(name);
        std::move(root).on_action(std::string(name), [weak, command, list_action](const qui::Action&, qui::Window& window) {
            auto self = weak.lock();
            // The overlay is tested when the action runs, not at registration, so the same handler
            // works again as soon as the overlay closes.
            if (!self || (list_action && self->overlay_open())) return;
            command(*self, window);
        });
    }
}

void register_app_actions(std::function<qui::Window*()> main_window, PlatformRequests platform) {
    qui::App& qapp = qui::App::get();
    // Wraps a platform request so that one left unset makes its action do nothing instead of
    // calling an empty function.
    auto request = [](std::function<void()> fn) {
        return [fn](const qui::Action&, qui::Window&) {
            if (fn) fn();
        };
    };
    qapp.on_action(std::string(actions::Quit), request(platform.quit));
    qapp.on_action(std::string(actions::HideApp), request(platform.hide_app));
    qapp.on_action(std::string(actions::HideOthers), request(platform.hide_others));
    qapp.on_action(std::string(actions::ShowAll), request(platform.show_all));
    qapp.on_action(std::string(actions::Minimize), [](const qui::Action&, qui::Window& w) { w.minimize(); });
    qapp.on_action(std::string(actions::Zoom), [](const qui::Action&, qui::Window& w) { w.toggle_maximize(); });
    qapp.on_action(std::string(actions::CloseWindow), [main_window, tray = platform.tray_icon](const qui::Action&, qui::Window& w) {
        // Only the main window can be kept open, and only with both a tray icon and the
        // menu_bar_icon preference on. Any other window goes straight to the close below.
        if (tray && &w == main_window()) {
            if (auto app = app_of(w); app && app->preferences.menu_bar_icon) return;
        }
        w.close();
    });
    for (std::string_view name : kMainWindowActions) {
        // Outside the main view, the search action only ever opens the palette.
        AppCommand command = name == actions::SearchMail ? AppCommand([](MailApp& a, qui::Window& w) { focus_search(a.palette, a, a.palette_input, w); })
                                                         : command_for(name);
        // The window the action came from is ignored: the command runs on the main window, which
        // is brought forward first. It is looked up inside the UI task, so a main window closed
        // after registration leaves nothing dangling and the action simply ends.
        qapp.on_action(std::string(name), [main_window, command](const qui::Action&, qui::Window&) {
            qui::run_on_ui([main_window, command] {
                qui::Window* target = main_window();
                if (!target) return;
                auto app = app_of(*target);
                if (!app) return;
                target->activate();
                command(*app, *target);
            });
        });
    }
}

}  // namespace quillery
