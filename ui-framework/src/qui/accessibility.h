#pragma once

#include <functional>
#include <vector>

class QAccessibleEvent;
class QAccessibleInterface;
class QWindow;

namespace qui {

class Window;
class Element;

// Makes the window's element tree visible to screen readers: the elements
// with a role or a name become the nodes below the window's interface.
void install_accessibility(Window& window);

// The platform window's accessible root, which lists it under the application.
QAccessibleInterface* accessible_root_of(QWindow* window);

// After each frame, while assistive technology listens: tells it what changed.
void accessibility_frame_drawn(Window& window);
// Tells what changed since the last call, listening or not.
void announce_accessibility_changes(Window& window);

// Where announcements go: the platform's bridge, unless a sink is set.
using AccessibleEventSink = std::function<void(QAccessibleEvent& event)>;
void set_accessible_event_sink(AccessibleEventSink sink);
// Hands an announcement to the sink or the bridge.
void send_accessible_event(QAccessibleEvent& event);

// A component stands in the tree as a slot until the layout renders it: what
// the caller told assistive technology about the slot (role, name, states)
// goes over to the element it renders to.
void carry_accessibility(const Element& slot, Element& rendered);

// The elements of the last frame that carry a role, in paint order.
std::vector<Element*> accessible_elements(const Window& window);

}  // namespace qui
