// A stretch of a text element that is a control of its own: a link among the
// words of a paragraph. A screen reader finds it as a node under the text and
// presses it there; the keyboard can stop on it after the text. Pointer input
// still goes to the text element, which finds the part under the pointer.
#pragma once

#include "qui/accessible_props.h"
#include "qui/focus.h"

#include <QRectF>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace qui {

class Element;
class Window;

struct InlinePart {
    QString name;
    AccessibleRole role = AccessibleRole::Link;
    // The part's UTF-16 range in the text element's content.
    int begin = 0, end = 0;
    // What a click on the part runs.
    std::function<void(Window&)> press;
    // The part's own place in the window's focus. Parts built once per text
    // and shared from frame to frame keep it, so a focused part stays focused.
    FocusHandle focus;
    // Where the link leads.
    QString target{};
};

// Set with the element's `inline_parts(...)`, in reading order.
using InlineParts = std::shared_ptr<const std::vector<InlinePart>>;

// The parts of an element (none for most).
const std::vector<InlinePart>& inline_parts_of(const Element& element);

// Where the part is drawn in the element's last layout, in window
// coordinates: a box per line it reaches. None when the element is not a
// laid out text.
std::vector<QRectF> inline_part_rects(const Element& element, const InlinePart& part);
// The box around all of them.
QRectF inline_part_bounds(const Element& element, const InlinePart& part);
// The part of those boxes that is on screen (inside the element's visible part).
QRectF inline_part_visible_rect(const Element& element, const InlinePart& part);

// Runs the part's press as a click on it would, and has the window drawn
// again; nothing happens when a click there would not reach the element
// (scrolled away, or covered by something drawn over it).
void press_inline_part(const Element& element, const InlinePart& part, Window& window);

}  // namespace qui
