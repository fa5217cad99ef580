/*
 * Builds the switch from a track and an animated knob. The state passed in picks the colours, the
 * slide's direction and the value a click will request.
 */
#include "ui/toggle_switch.h"

#include "qui/animation.h"
#include "theme/theme.h"
#include "ui/click_handler.h"

#include <chrono>

namespace quillery {

namespace {

qui::Div knob() {
    return qui::div().size(16).rounded(9999).bg(qui::white()).flex_shrink_0().shadow(
        {{.color = qui::black().with_alpha(0.2f), .offset_x = 0, .offset_y = 1, .blur = 2, .spread = 0, .inset = false}});
}

}  // namespace

qui::Div toggle_switch(std::string id, bool on, ToggleChange on_change) {
    const Theme& theme = current_theme();
    const qui::Hsla fill = on ? theme.accent : theme.surface_hover;
    const qui::Hsla edge = on ? theme.accent : theme.border_strong;
    // Built before the id is moved into the track below.
    const std::string knob_id = id + "-knob-" + (on ? "true" : "false");

    // The margin runs from 0 to 16 px when on and back when off. The travel fits the track: 38 px
    // less 2 of border and 4 of padding leaves 32, twice the knob's 16.
    auto slide = qui::with_animation(knob(), knob_id, qui::Animation{std::chrono::milliseconds(170), qui::ease_out_cubic},
                                     [on](qui::Div& k, double p) { std::move(k).ml((on ? p : 1.0 - p) * kToggleKnobTravel); });

    return qui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .w(38)
        .h(22)
        .flex_shrink_0()
        .p(2)
        .border(1)
        .rounded(9999)
        .bg(fill)
        .border_color(edge)
        .cursor_pointer()
        .role(qui::AccessibleRole::Switch)
        .accessible_checked(on)
        .on_click(stopping_propagation([on, on_change = std::move(on_change)](const qui::ClickEvent&, qui::Window& window) {
            // Negates the rendered state, so two clicks before a new render request the same
            // value.
            if (on_change) on_change(!on, window);
        }))
        .child(std::move(slide));
}

}  // namespace quillery
