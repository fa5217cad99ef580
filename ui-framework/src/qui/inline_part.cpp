/*
 * Finds where the inline parts of a text are drawn and presses them. The other geometry functions
 * build on inline_part_rects, which gives one set of boxes in window coordinates; an element that
 * is not a shaped text gives none, so bounds come out empty and a press does nothing.
 */
#include "qui/inline_part.h"

#include "qui/accessible_actions.h"
#include "qui/text.h"
#include "qui/window.h"

namespace qui {

const std::vector<InlinePart>& inline_parts_of(const Element& element) {
    static const std::vector<InlinePart> none;
    const auto* inter = element.interactivity_if_any();
    return inter && inter->inline_parts ? *inter->inline_parts : none;
}

std::vector<QRectF> inline_part_rects(const Element& element, const InlinePart& part) {
    const auto* text = dynamic_cast<const Text*>(&element);
    const ShapedText* shaped = text ? text->shaped_in_box() : nullptr;
    if (!shaped) return {};
    const QRectF box = element.bounds();
    std::vector<QRectF> rects = shaped->range_rects(part.begin, part.end, box.width(), element.text_style().align);
    // The shaped text counts from its own corner; the shift makes these window coordinates.
    for (QRectF& rect : rects) rect.translate(box.topLeft());
    return rects;
}

QRectF inline_part_bounds(const Element& element, const InlinePart& part) {
    QRectF all;
    for (const QRectF& rect : inline_part_rects(element, part)) all |= rect;
    return all;
}

QRectF inline_part_visible_rect(const Element& element, const InlinePart& part) {
    QRectF visible;
    for (const QRectF& rect : inline_part_rects(element, part)) visible |= rect & element.geometry().clip;
    return visible;
}

void press_inline_part(const Element& element, const InlinePart& part, Window& window) {
    for (const QRectF& rect : inline_part_rects(element, part)) {
        const QRectF shown = rect & element.geometry().clip;
        if (shown.isEmpty()) continue;
        // The first box with a visible piece decides alone; later lines are not tried.
        if (!click_reaches(element, shown.center(), window) || !part.press) return;
        // A copy: the press may replace the frame the part belongs to.
        const auto press = part.press;
        press(window);
        // Returning here keeps a part that wraps over two lines from being pressed twice.
        return window.notify();
    }
}

}  // namespace qui
