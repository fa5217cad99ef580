/*
 * Builds the element of a styled box in a mail and, where the box has a link, makes the whole box
 * pressable. The blocks are stacked into an element first, and that same element is then painted,
 * sized and placed, given its quote bar and made a link. The order matters, since later steps
 * overwrite style values set by earlier ones. Lengths from the mail are multiplied by the render
 * scale, while the bar's width and the cap on borders apply to drawn pixels.
 */
#include "mail_html/box_painting.h"
#include "mail_html/mail_colors.h"
#include "mail_html/open_mail_link.h"
#include "qui/div.h"
#include "qui/focus_order.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr double kQuoteBarWidth = 3;

// What a link's box holds leads where the box does: the box is its one Tab
// stop, and a click on its words opens the link once, through the box.
void leave_the_link_to_the_box(qui::Element& element) {
    // Only descendants are changed, so the box keeps the click handler that make_link gave it. The
    // walk also goes below children that are not pressable, as a link may sit deeper.
    for (auto& child : element.child_elements()) {
        if (qui::is_pressable(*child)) {
            child->interactivity().click.clear();
            child->interactivity().focusability = qui::Focusability::NotFocusable;
        }
        leave_the_link_to_the_box(*child);
    }
}

}  // namespace

qui::Align placement_of(TextAlign align) {
    switch (align) {
    case TextAlign::Center: return qui::Align::Center;
    case TextAlign::Right: return qui::Align::End;
    case TextAlign::Left: break;
    }
    return qui::Align::Start;
}

void paint_box_style(const MailRenderContext& context, qui::Style& style, const BoxStyle& box) {
    if (auto background = mail_background_color(context.theme, box.background)) style.background = background;
    style.padding = {context.scaled(box.padding[0]), context.scaled(box.padding[1]), context.scaled(box.padding[2]),
                     context.scaled(box.padding[3])};
    const auto first = std::find_if(box.borders.begin(), box.borders.end(),
                                    [](const css::BorderSide& side) { return side.width > 0; });
    // One colour serves all four sides, that of the first side with a width: with widths 0, 2, 0
    // and 1, the second side's colour is used for both lines. Without any width the border style
    // is left alone.
    if (first != box.borders.end()) {
        const auto drawn = [&](const css::BorderSide& side) {
            return std::min(std::max(context.scaled(side.width), 0.0), kMaxDrawnBorder);
        };
        style.border_widths = {drawn(box.borders[0]), drawn(box.borders[1]), drawn(box.borders[2]), drawn(box.borders[3])};
        style.border_color = mail_line_color(context.theme, first->color);
    }
    const auto& r = box.border_radius;
    if (std::any_of(r.begin(), r.end(), [](float v) { return v > 0; }))
        style.radii = {context.scaled(r[0]), context.scaled(r[1]), context.scaled(r[2]), context.scaled(r[3])};
    if (box.min_height > 0) style.min_height = qui::px(context.scaled(box.min_height));
}

// Later rules override earlier ones: a width, then a pixel maximum, then automatic width, which
// returns early. Without a caller's alignment the box is sized but not placed.
void size_box(const MailRenderContext& context, qui::Style& style, const BoxStyle& box,
              std::optional<TextAlign> caller_align) {
    if (box.width) {
        if (box.width->is_percent()) {
            style.width = qui::pct(std::clamp(box.width->value, 0.0f, 100.0f));
        } else {
            style.width = qui::px(context.scaled(box.width->value));
            // Keeps a box wider than its container from sticking out.
            style.max_width = qui::pct(100);
        }
    }
    if (box.max_width && box.max_width->is_px()) {
        style.max_width = qui::px(context.scaled(box.max_width->value));
        // A box with only a maximum fills its container up to it: with a maximum of 600 it is 600
        // wide in a space of 800, and 400 in a space of 400.
        if (!box.width && !box.auto_width) style.width = qui::pct(100);
    }
    if (box.auto_width) {
        style.max_width = qui::pct(100);
        if (!caller_align) return;
        // Only an own alignment of centre or right beats the caller's; left gives way to it.
        const TextAlign align =
            box.align && (*box.align == TextAlign::Center || *box.align == TextAlign::Right) ? *box.align : *caller_align;
        style.align_self = placement_of(align);
        return;
    }
    // A box with neither a width nor a maximum is not placed. For the others the caller's value
    // only switches placement on; the side is the box's own, or left.
    if (!caller_align || (!box.width && !box.max_width)) return;
    style.align_self = placement_of(box.align.value_or(TextAlign::Left));
}

void make_link(MailRenderContext& context, qui::Element& element, std::string_view prefix, std::uint32_t link) {
    element.set_element_id(context.next_element_id(prefix));
    element.style().cursor = qui::Cursor::Pointer;
    // Named by the text inside it, or by a picture's alt text.
    element.interactivity().role = qui::AccessibleRole::Link;
    // The click handler holds its own share of the document, so the links live as long as the
    // element can be clicked.
    const SharedMailDocument document = context.document;
    if (link < document->links.size()) element.interactivity().accessible.target = QString::fromStdString(*document->links[link]);
    element.interactivity().click.push_back([document, link](const qui::ClickEvent&, qui::Window& window) {
        // An index beyond the list leaves a link that does nothing when clicked.
        if (link < document->links.size()) open_mail_link(*document->links[link], window);
    });
}

qui::AnyElement render_box(MailRenderContext& context, const std::vector<Block>& blocks,
                           const std::optional<std::uint32_t>& link, const BoxStyle& box,
                           std::optional<TextAlign> caller_align) {
    qui::AnyElement element = render_block_stack(context, blocks);
    qui::Style& style = element->style();
    paint_box_style(context, style, box);
    size_box(context, style, box, caller_align);
    if (box.quote_bar) {
        // The 3 px bar stands where the left border would, drawn as its own
        // strip so that no hairline of the other sides shows.
        style.padding.left = kQuoteBarWidth + context.scaled(12);
        element->add_child(qui::into_element(
            qui::div().absolute().left(0).top(0).bottom(0).w(kQuoteBarWidth).bg(context.theme.border_strong)));
    }
    if (link) {
        make_link(context, *element, "html-box", *link);
        leave_the_link_to_the_box(*element);
    }
    return element;
}

}  // namespace quillery
