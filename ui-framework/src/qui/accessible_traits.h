#pragma once

#include <QAccessible>
#include <QString>

namespace qui {

class Element;
class Window;

// What a node is, what it is called and what state it is in, as the
// platform's accessibility bridge wants them.
QAccessible::Role accessible_qt_role(const Element& element);
// The name the view set, else the visible label (the texts inside the element
// that no inner node claims), else the tooltip.
QString accessible_name_of(const Element& element, Window& window);
// The description the view set, else a tooltip that says more than the name.
QString accessible_description_of(const Element& element, Window& window);
QAccessible::State accessible_state_of(const Element& element, const Window& window);

}  // namespace qui
