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

// Whether the element is the one with the id or lies inside it.
inline bool lies_inside(const qui::Element* element, const std::string& id) {
    for (const qui::Element* e = element; e; e = e->parent())
        if (e->element_id() == id) return true;
    return false;
}

}  // namespace quillery::testing
