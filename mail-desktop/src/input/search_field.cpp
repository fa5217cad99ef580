/*
 * Assembles a search box from the shared text frame, an icon and the stretching input, then ends
 * it with the shortcut label or a clear button, whichever suits the text at this render. A click
 * on the frame focuses the input, so the space around the text acts as part of the entry.
 */
#include "input/search_field.h"

#include "i18n/translator.h"
#include "qui/text.h"
#include "qui/window.h"
#include "ui/shortcut_label.h"
#include "theme/theme.h"
#include "ui/click_handler.h"
#include "ui/icons.h"

namespace quillery {

namespace {

constexpr double kHeight = 38;

// The click is wrapped in stopping_propagation because the button sits inside the frame, which has
// a click handler of its own. Clearing goes through set_input_text, which also drops the undo
// history.
qui::Div clear_button(const std::string& field_id, const TextInputHandle& input, qui::Hsla colour) {
    return qui::div()
        .id(field_id + "-clear")
        .flex()
        .flex_shrink_0()
        .cursor_pointer()
        .text_color(colour)
        .role(qui::AccessibleRole::Button)
        .accessible_name(QString::fromStdString(tr("Cancella ricerca")))
        .on_click(stopping_propagation(
            [input](const qui::ClickEvent&, qui::Window&) { input->set_input_text(std::string_view{}); }))
        .child(icon("xmark.circle.fill", 14, colour));
}

}  // namespace

qui::Div search_field(qui::Window& window, std::string id, const TextInputHandle& input, std::string_view shortcut) {
    const Theme& theme = current_theme();
    const bool empty = input->text().empty();
    qui::Div frame = text_field(window, input, kHeight)
                         .id(id)
                         .gap(8)
                         .px(12)
                         .cursor_text()
                         .on_click([input](const qui::ClickEvent&, qui::Window& w) {
                             input->focus_handle.focus(w);
                         })
                         .child(icon("magnifyingglass", 13, theme.text_muted))
                         .child(stretching_input(window, input));
    if (empty)
        std::move(frame).child(qui::text(shortcut_label(shortcut)).flex_shrink_0().text_size(12).text_color(theme.text_muted));
    else
        std::move(frame).child(clear_button(id, input, theme.text_muted));
    return frame;
}

}  // namespace quillery
