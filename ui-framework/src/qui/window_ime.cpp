/*
 * Feeds Qt's input method events to the window's current InputHandler as text edits, and answers
 * Qt's queries about the selection, caret and hints from the same handler. Without a handler, an
 * event is ignored, while a query is still accepted and reports input as disabled. reported_hints_
 * holds the last hints announced to Qt, so only a change is passed on.
 */
#include "qui/window.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <climits>

namespace qui {

void Window::handle_input_method_event(QInputMethodEvent& event) {
    InputHandler* handler = input_handler();
    if (!handler) {
        event.ignore();
        return;
    }
    // The commit goes first because one event can carry both: the finished text is inserted, then
    // the new preedit is marked after it.
    if (!event.commitString().isEmpty()) {
        handler->replace_text_in_range(std::nullopt, event.commitString());
    } else if (event.preeditString().isEmpty() && handler->marked_range()) {
        // The composition was cancelled: its text goes away.
        handler->replace_text_in_range(std::nullopt, QString());
    }
    if (!event.preeditString().isEmpty()) {
        std::optional<TextRange> caret;
        for (const auto& attribute : event.attributes())
            if (attribute.type == QInputMethodEvent::Cursor) caret = TextRange{attribute.start, attribute.start};
        // The caret is an empty range, start equal to end, and stays unset when the event has no
        // Cursor attribute.
        handler->replace_and_mark_text_in_range(std::nullopt, event.preeditString(), caret);
    } else {
        handler->unmark_text();
    }
    event.accept();
    notify();
}

void Window::handle_input_method_query(QInputMethodQueryEvent& event) {
    InputHandler* handler = input_handler();
    const auto queries = event.queries();
    if (queries & Qt::ImEnabled) event.setValue(Qt::ImEnabled, handler != nullptr);
    if (handler) {
        // With no selected range a default TextRange stands in, so the queries below still get an
        // answer.
        const auto selected = handler->selected_range().value_or(TextRange{});
        if (queries & Qt::ImCursorRectangle)
            if (auto rect = handler->bounds_for_range(TextRange{selected.end, selected.end})) event.setValue(Qt::ImCursorRectangle, rect->toRect());
        if (queries & Qt::ImCurrentSelection) event.setValue(Qt::ImCurrentSelection, handler->text_in_range(selected));
        if (queries & Qt::ImCursorPosition) event.setValue(Qt::ImCursorPosition, selected.end);
        if (queries & Qt::ImAnchorPosition) event.setValue(Qt::ImAnchorPosition, selected.start);
        if (queries & Qt::ImHints) event.setValue(Qt::ImHints, static_cast<int>(handler->input_method_hints()));
    }
    event.accept();
}

void Window::refresh_input_method_hints() {
    const InputHandler* handler = input_handler();
    const Qt::InputMethodHints hints = handler ? handler->input_method_hints() : Qt::ImhNone;
    if (hints == reported_hints_) return;
    reported_hints_ = hints;
    if (auto* im = QGuiApplication::inputMethod()) im->update(Qt::ImHints);
}

}  // namespace qui
