#pragma once

#include <vector>

namespace qui {

class Window;
class Element;

// Makes the window's element tree visible to screen readers: every element
// with an accessible role becomes a child of the window's QAccessibleInterface.
void install_accessibility(Window& window);

// The elements of the last frame that carry a role, in paint order.
std::vector<Element*> accessible_elements(const Window& window);

}  // namespace qui
