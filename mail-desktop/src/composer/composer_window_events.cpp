// The composer's reactions to its subject, body and link inputs, and the
// link editor's opening and applying.
#include "composer/composer_window.h"
#include "composer/composer_window_parts.h"
#include "i18n/translator.h"
#include "core/unicode.h"
#include "qui/window.h"

namespace quillery {

namespace {

constexpr double kBodyEndMargin = 24;

// Brings the bottom of the body 24 px above the editor area's bottom edge
// when it lies lower.
void scroll_composer_to_end(Composer& composer) {
    // The measures come from the last layout, so the body may have no bounds yet or the viewport
    // may be empty; scrolling then waits for a later call. For example, with the viewport ending
    // at 600 the limit is 576, and a body ending at 640 moves the offset from 100 to 164.
    if (!composer.window) return;
    const auto body = composer.window->bounds_of("composer-body");
    const QRectF viewport = composer.editor_scroll.state()->viewport;
    if (!body || viewport.isEmpty()) return;
    const double limit = viewport.bottom() - kBodyEndMargin;
    if (body->bottom() <= limit) return;
    const QPointF offset = composer.editor_scroll.offset();
    composer.editor_scroll.set_offset({offset.x(), offset.y() + body->bottom() - limit});
    composer.notify();
}

// Twice: the second run sees the layout of the text just typed.
void keep_body_end_in_view(Composer& composer) {
    // Typing in the middle of the text must not pull the view to the end, so this acts only with
    // the caret at or past the last character.
    if (composer.body->caret() < composer.body->text().size()) return;
    std::weak_ptr<Composer> weak = composer.weak();
    // Copied out of the composer, because the inner turn is queued from a closure that may run
    // after the composer is gone.
    auto to_ui = composer.opening.executor.to_ui;
    to_ui([weak, to_ui] {
        if (auto alive = weak.lock()) scroll_composer_to_end(*alive);
        to_ui([weak] {
            if (auto alive = weak.lock()) scroll_composer_to_end(*alive);
        });
    });
}

void on_subject_event(Composer& composer, InputEvent event) {
    // Enter in the subject goes on to the body. Other events only need the redraw below.
    if (event == InputEvent::Submit) {
        if (composer.window) focus_composer_body(composer, *composer.window);
        return;
    }
    composer.notify();
}

void on_body_event(Composer& composer, InputEvent event) {
    if (event != InputEvent::Changed) return;
    keep_body_end_in_view(composer);
    composer.notify();
}

void on_link_event(Composer& composer, InputEvent event) {
    if (!composer.window) return;
    if (event == InputEvent::Submit) return apply_link_edit(composer, true, *composer.window);
    // Escape closes the editor without touching the body's link; the typed address is replaced
    // when the editor is next opened.
    if (event == InputEvent::Escape) {
        composer.link_editor_open = false;
        focus_composer_body(composer, *composer.window);
    }
    composer.notify();
}

}  // namespace

// The subscriptions live in the composer itself, so a strong pointer in their callbacks would form
// a cycle and keep it alive for good.
void subscribe_composer_inputs(const std::shared_ptr<Composer>& composer) {
    std::weak_ptr<Composer> weak = composer;
    auto route = [weak](void (*react)(Composer&, InputEvent)) {
        return [weak, react](const InputEvent& event) {
            if (auto alive = weak.lock()) react(*alive, event);
        };
    };
    composer->subscriptions.push_back(composer->subject->subscribe(route(&on_subject_event)));
    composer->subscriptions.push_back(composer->body->subscribe(route(&on_body_event)));
    composer->subscriptions.push_back(composer->link->subscribe(route(&on_link_event)));
}

void toggle_link_editor(Composer& composer, qui::Window& window) {
    if (composer.link_editor_open) {
        composer.link_editor_open = false;
        focus_composer_body(composer, window);
    } else {
        // The address is filled in before the focus moves. Without a format or a link at the
        // selection the field is emptied, which also clears what an earlier opening left there.
        const SpanFormat format = composer.body->selection_format().value_or(SpanFormat{});
        composer.link->set_input_text(format.link.value_or(""));
        composer.link_editor_open = true;
        composer.link->focus_handle.focus(window);
    }
    composer.notify();
}

void apply_link_edit(Composer& composer, bool apply, qui::Window& window) {
    const std::string typed = composer.link->text();
    std::optional<std::string_view> address;
    // Applying a blank field counts as removal. The view points into typed, which therefore has to
    // live until the end of the function.
    if (apply && !unicode::trim(typed).empty()) address = typed;
    // set_input_link runs here only when there is an address, and its false result leads to the
    // message with the editor still open. Removal skips that test and always closes the editor.
    if (!address || composer.body->set_input_link(address)) {
        if (!address) composer.body->set_input_link(std::nullopt);
        composer.link_editor_open = false;
        focus_composer_body(composer, window);
    } else {
        composer.dialog = composer_dialog::Message{tr("Link non valido"),
                                                   tr("Usa un indirizzo web (https://…) o un indirizzo email.")};
    }
    composer.notify();
}

}  // namespace quillery
