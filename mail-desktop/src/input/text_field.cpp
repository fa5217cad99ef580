/*
 * Draws the frame around a text entry and fits the input's element into it. input_box joins the
 * two; a caller with children of its own calls text_field and stretching_input itself.
 */
#include "input/text_field.h"

#include "input/text_input_element_field.h"
#include "qui/window.h"
#include "theme/theme.h"

namespace quillery {

namespace {

constexpr double kMinimumHeight = 36;
constexpr double kFocusRing = 3;

}  // namespace

qui::Div text_field(qui::Window& window, const TextInputHandle& input, std::optional<double> fixed_height) {
    const Theme& theme = current_theme();
    const bool focused = input->focus_handle.is_focused(window);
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
    if (fixed_height) std::move(frame).h(*fixed_height);
    else std::move(frame).min_h(kMinimumHeight);
    // The ring is a shadow without blur or offset, so it takes no room in the layout and nothing
    // shifts when focus comes or goes.
    if (focused)
        std::move(frame).shadow({{.color = theme.accent.alpha_mul(0.18f), .offset_x = 0, .offset_y = 0, .blur = 0,
                       .spread = kFocusRing, .inset = false}});
    return frame;
}

qui::Div stretching_input(qui::Window& window, const TextInputHandle& input) {
    // The zero minimum width overrides a flex item's content-based minimum, so a long text does
    // not push its siblings out.
    return qui::div().flex_1().min_w(0).child(text_input_field(input.shared(), window, {}));
}

qui::Div input_box(qui::Window& window, const TextInputHandle& input, std::optional<double> fixed_height) {
    return text_field(window, input, fixed_height).child(stretching_input(window, input));
}

}  // namespace quillery
