/*
 * Draws the framed box of a text input. input_box puts the stretching input inside the frame from
 * text_field; the two can also be used apart when a frame holds more than the input.
 */
#include "ui/text_field.h"

#include "input/text_input_element_field.h"
#include "qui/window.h"
#include "theme/theme.h"

namespace quillery {

namespace {

constexpr double kMinimumHeight = 36;
constexpr double kFocusRing = 3;

}  // namespace

qui::Div text_field(const TextInputHandle& input, std::optional<double> fixed_height) {
    const Theme& theme = current_theme();
    // Read while building, so a focus change shows at the next render.
    const bool focused = input->focus_handle.is_focused(qui::current_window());
    qui::Div frame = qui::div()
                         .flex()
                         .flex_row()
                         .items_center()
                         .w_full()
                         .px(11)
                         .rounded(12)
                         .bg(theme.surface)
                         .border(1)
                         .border_color(focused ? theme.accent.alpha_mul(0.8f) : theme.border_strong);
    // Without a fixed height the frame starts at 36 px and can grow with its content.
    if (fixed_height) frame.h(*fixed_height);
    else frame.min_h(kMinimumHeight);
    // With no offset or blur, the 3 px spread gives a solid ring around the border.
    if (focused)
        frame.shadow({{.color = theme.accent.alpha_mul(0.18f), .offset_x = 0, .offset_y = 0, .blur = 0,
                       .spread = kFocusRing, .inset = false}});
    return frame;
}

qui::Div stretching_input(const TextInputHandle& input) {
    return qui::div().flex_1().min_w(0).child(text_input_field(input.shared(), qui::current_window(), {}));
}

qui::Div input_box(const TextInputHandle& input, std::optional<double> fixed_height) {
    return text_field(input, fixed_height).child(stretching_input(input));
}

}  // namespace quillery
