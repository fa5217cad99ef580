#pragma once

namespace qui {

class Element;
class Window;

// Whether a press of the node reaches code: a click handler, or a handler of
// the left button's press, on the node, inside it (short of inner nodes) or
// on the boxes around it up to the next node.
bool accessible_can_press(const Element& element);
// Runs what a left click on the node runs, without moving the pointer: the
// click handlers of the element that has them, else its press and release
// handlers. Nothing is done for a node nothing listens on, nor for one a
// click cannot reach (scrolled away, or covered by something on top).
void accessible_press(Element& element, Window& window);

}  // namespace qui
