// What the composer window does on its actions, keys, drops and dialog
// buttons: the sends and closes go to the drafts and send code, the rest
// changes the composer and redraws it.
#include "ui/action_names.h"
#include "composer/attachment_list.h"
#include "composer/composer_dialog_view.h"
#include "composer/composer_drafts.h"
#include "composer/composer_send.h"
#include "composer/composer_window.h"
#include "composer/composer_window_parts.h"
#include "outbox/send_time_text.h"
#include "qui/window.h"

namespace quillery {

namespace {

using Handler = std::function<void(Composer&, qui::Window&)>;

// Lets an action reuse on_composer's weak capture. The empty ClickEvent only fills the parameter,
// since on_composer ignores the event and passes on just the composer and the window.
std::function<void(const qui::Action&, qui::Window&)> action_on(const Composer& composer, Handler fn) {
    ClickHandler click = on_composer(composer, std::move(fn));
    return [click](const qui::Action&, qui::Window& window) { click(qui::ClickEvent{}, window); };
}

void redraw_after(Composer& composer, const std::function<void(Composer&)>& change) {
    change(composer);
    composer.notify();
}

// Shared by the presets and the dialog's own schedule button. The dialog is closed before the
// send, not after it, so that a check dialog raised by the send is not wiped at once.
void schedule_send(Composer& composer, UtcTime at) {
    composer.send_at = at;
    composer.dialog.reset();
    send_from_composer(composer, false);
}

ComposerDialogActions dialog_actions(const Composer& composer) {
    ComposerDialogActions actions;
    actions.close = on_composer(composer, [](Composer& c, qui::Window&) { redraw_after(c, [](Composer& x) { x.dialog.reset(); }); });
    // Sends again with confirmed set. composer.send_at is left alone, so a time picked before the
    // check dialog appeared still holds for this send.
    actions.send_anyway = on_composer(composer, [](Composer& c, qui::Window&) {
        c.dialog.reset();
        send_from_composer(c, true);
    });
    actions.attach = on_composer(composer, [](Composer& c, qui::Window& w) {
        c.dialog.reset();
        pick_attachments(c, w);
        c.notify();
    });
    // The window closes only when the save reports success. Otherwise the composer stays open and
    // the redraw shows its present state. The handler holds a strong pointer while it runs, so the
    // composer outlives the close call and the notify after it.
    actions.save = on_composer(composer, [](Composer& c, qui::Window&) {
        if (save_and_close_composer(c) && c.window) c.window->close();
        c.notify();
    });
    actions.discard = on_composer(composer, [](Composer& c, qui::Window&) {
        discard_composer_draft(c);
        if (c.window) c.window->close();
    });
    std::weak_ptr<Composer> weak = composer.weak();
    actions.schedule = [weak](UtcTime at, qui::Window&) {
        if (auto alive = weak.lock()) schedule_send(*alive, at);
    };
    // Turns a plain function on the dialog into a callback taking one number. The inner lambda may
    // capture by reference because redraw_after runs it before returning, while the outer ones
    // outlive this call and so hold copies and a weak pointer.
    auto setter = [weak](void (*set)(std::optional<ComposerDialog>&, unsigned)) {
        return [weak, set](unsigned value) {
            if (auto alive = weak.lock()) redraw_after(*alive, [&](Composer& c) { set(c.dialog, value); });
        };
    };
    actions.set_day = setter(&set_send_later_day);
    actions.set_hour = setter(&set_send_later_hour);
    actions.set_minute = setter(&set_send_later_minute);
    return actions;
}

}  // namespace

// Handlers are stored in the elements, so they hold the composer weakly and do nothing once it is
// gone. The lock keeps it alive for the whole call, even when fn closes the window.
ClickHandler on_composer(const Composer& composer, std::function<void(Composer&, qui::Window&)> fn) {
    std::weak_ptr<Composer> weak = composer.weak();
    return [weak, fn = std::move(fn)](const qui::ClickEvent&, qui::Window& window) {
        if (auto alive = weak.lock()) fn(*alive, window);
    };
}

// The closing callback is handed to send_composer, which decides when to run it. By then the
// composer or its window may be gone, so both are checked.
void send_from_composer(Composer& composer, bool confirmed) {
    std::weak_ptr<Composer> weak = composer.weak();
    send_composer(composer, confirmed, [weak] {
        auto alive = weak.lock();
        if (alive && alive->window) alive->window->close();
    });
    composer.notify();
}

void send_now_from_composer(Composer& composer) {
    // A time chosen earlier (a preset whose check dialog was cancelled) does not carry over.
    composer.send_at.reset();
    send_from_composer(composer, false);
}

void close_composer_window(Composer& composer) {
    if (request_close_composer(composer) && composer.window) composer.window->close();
    composer.notify();
}

void delete_composer_draft_now(Composer& composer) {
    if (delete_composer_draft(composer) && composer.window) composer.window->close();
    composer.notify();
}

SendLaterChoices composer_send_later_choices(Composer& composer) {
    std::weak_ptr<Composer> weak = composer.weak();
    SendLaterChoices choices;
    choices.preset = [weak](UtcTime at, qui::Window&) {
        if (auto alive = weak.lock()) schedule_send(*alive, at);
    };
    choices.custom = [weak](qui::Window&) {
        if (auto alive = weak.lock()) redraw_after(*alive, [](Composer& c) { c.dialog = composer_dialog::SendLater{}; });
    };
    return choices;
}

// Call this only while composer.dialog is set, as it is dereferenced unchecked. The clock is read
// once, so the dialog and the formatted send times agree on the same present moment.
qui::AnyElement render_pending_dialog(Composer& composer, qui::Window& window) {
    ComposerDialogContext context;
    context.has_opened_draft = composer.opened_draft.has_value();
    context.now = composer.opening.executor.utc_now();
    context.format_send_time = [now = context.now](UtcTime at) { return format_send_time(at, now); };
    return render_composer_dialog(*composer.dialog, context, dialog_actions(composer), window);
}

void add_composer_actions(Composer& composer, qui::Div& root) {
    std::move(root)
        .on_action(std::string(actions::SendMail), action_on(composer, [](Composer& c, qui::Window&) { send_now_from_composer(c); }))
        .on_action(std::string(actions::SaveDraft), action_on(composer, [](Composer& c, qui::Window&) {
                       save_draft_now(c);
                       c.notify();
                   }))
        .on_action(std::string(actions::CloseWindow), action_on(composer, [](Composer& c, qui::Window&) { close_composer_window(c); }))
        .on_action(std::string(actions::NextField),
                   action_on(composer, [](Composer& c, qui::Window& w) { tab_in_composer(c, 1, w); }))
        .on_action(std::string(actions::PreviousField),
                   action_on(composer, [](Composer& c, qui::Window& w) { tab_in_composer(c, -1, w); }));
    std::weak_ptr<Composer> weak = composer.weak();
    std::move(root).on_drop<qui::ExternalPaths>([weak](const qui::ExternalPaths& dropped, qui::Window&) {
        auto alive = weak.lock();
        if (!alive) return;
        std::vector<std::filesystem::path> paths;
        // Built from UTF-16 rather than from narrow bytes, whose encoding depends on the platform,
        // so that names with accents survive.
        for (const QString& path : dropped.paths) paths.emplace_back(path.toStdU16String());
        add_attachment_paths(*alive, paths);
    });
}

}  // namespace quillery
