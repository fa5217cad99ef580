#pragma once

#include <QPointF>
#include <vector>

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

// The Tab stop whose focus the node tells: the node itself when the keyboard
// stops at it, else the stop its press reaches when that stop is no node of
// its own (a dropdown's trigger wraps the button a screen reader finds).
const Element* focus_stop_told_by(const Element& node);

// Whether a click at a window point would reach the element, not something
// drawn over it there (a sheet's backdrop, a blocking overlay).
bool click_reaches(const Element& target, QPointF at, const Window& window);

// What a pointer user is shown as clickable in the window's last frame (the
// pointing hand over an element that handles a click or a left press) that
// the tree leaves out, neither a node of its own nor the press of one: a
// screen reader user cannot find it.
std::vector<Element*> pressables_without_node(const Window& window);

}  // namespace qui
