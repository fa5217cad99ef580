/*
 * Builds the list of rows that the motion tests hover and select, and finds their highlight layers
 * again by id. Each render fetches a row's lasting state from the window, records the current
 * selection in it, and lets the motion helpers decide whether each highlight appears and how
 * opaque it is.
 */
#include "motion_fixture.h"

#include "theme/theme.h"
#include "ui/motion.h"

namespace quillery::test {

namespace motion = ui::motion;

qui::AnyElement MotionRows::render(qui::Window& window) const {
    const Theme& theme = current_theme();
    qui::Div list = qui::div().id("list").flex_col().w(200).p(10).gap(4);
    for (int i = 0; i < count; ++i) {
        const std::string id = "row-" + std::to_string(i);
        const auto hover = motion::hover_state(window, id + "-motion");
        const bool is_selected = i == selected;
        // Has to run before the helpers below, which work from the state it returns and so see a
        // selection change in the same frame.
        const motion::HoverState state = motion::set_selected(*hover, is_selected);
        const auto highlight = [&](const char* kind, qui::Hsla colour) {
            return qui::into_element(qui::div().id(id + "-" + kind).absolute().inset_0().rounded(12).bg(colour));
        };
        // The result of child() is dropped, so the loop relies on list being extended in place.
        // The row is relative to anchor its absolute layers, and the hover callback holds its own
        // copy of the handle, since it runs after this render has ended.
        std::move(list).child(qui::div()
                       .id(id)
                       .relative()
                       .h(32)
                       .on_hover([hover](bool hovered, qui::Window&) { motion::set_hovered(*hover, hovered); })
                       .child(motion::hover_motion(state, highlight("hover", theme.surface_hover)))
                       .child(motion::selection_motion(state, is_selected, highlight("selection", theme.accent_soft))));
    }
    return qui::into_element(std::move(list));
}

qui::Element* layer(qui::Window& window, int row, const char* kind) {
    return window.find_element("row-" + std::to_string(row) + "-" + kind);
}

double layer_opacity(qui::Window& window, int row, const char* kind) {
    const qui::Element* found = layer(window, row, kind);
    // -1 lies outside the opacity range, so a missing layer cannot be mistaken for one faded to 0.
    return found ? found->style().opacity : -1;
}

}  // namespace quillery::test
