#pragma once

#include "qui/accessible_props.h"

#include <QAccessible>
#include <QString>

namespace qui {

class Element;
class Window;
struct InlinePart;

// What a node is, what it is called and what state it is in, as the
// platform's accessibility bridge wants them.
QAccessible::Role accessible_qt_role(const Element& element);
QAccessible::Role accessible_qt_role(AccessibleRole role);
// The name the view set, else the visible label (the texts inside the element
// that no inner node claims), else the tooltip.
QString accessible_name_of(const Element& element, Window& window);
// The description the view set, else where a link leads or the tooltip, when
// that says more than the name.
QString accessible_description_of(const Element& element, Window& window);
QAccessible::State accessible_state_of(const Element& element, const Window& window);
// A link inside a text: focusable, focused while the window's focus is its
// own, off screen when none of it shows.
QAccessible::State inline_part_state(const Element& text, const InlinePart& part, const Window& window);

}  // namespace qui
