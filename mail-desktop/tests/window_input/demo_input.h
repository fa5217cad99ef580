// Input into a demo program's window through its platform window, with the
// program's held work run after each gesture.
#pragma once

#include "../i18n/demo_program.h"
#include "app/mail_app.h"
#include "qui/platform_input.h"

namespace quillery::testing {

inline qui::testing::PlatformInput input_of(DemoProgram& program, qui::Window& window) {
    return qui::testing::PlatformInput(window, [&program] { program.settle(); });
}

// As input_of, and after each gesture the frames the window asks for (a
// long mail builds what scrolled into view in the next one), a few at most,
// as the platform's frame clock runs them before a user's next key.
inline qui::testing::PlatformInput input_with_frames(DemoProgram& program, qui::Window& window) {
    return qui::testing::PlatformInput(window, [&program, &window] {
        program.settle();
        for (int frame = 0; frame < 8 && window.animation_requested(); ++frame) {
            window.notify();
            program.settle();
        }
    });
}

// The same, with the window painted after each gesture as on screen: a
// focused text input takes typing only once painted.
inline qui::testing::PlatformInput typing_input_of(DemoProgram& program, qui::Window& window) {
    return qui::testing::PlatformInput(window, [&program, &window] {
        program.settle();
        window.render_image();
    });
}

// The id of the element the last frame draws the focus ring on.
inline std::string ring_of(const qui::Window& window) {
    const auto& ring = window.focus_ring();
    return ring ? ring->element_id : std::string("(no ring)");
}

// Whether the element is the one with the id or lies inside it.
inline bool lies_inside(const qui::Element* element, const std::string& id) {
    for (const qui::Element* e = element; e; e = e->parent())
        if (e->element_id() == id) return true;
    return false;
}

}  // namespace quillery::testing
