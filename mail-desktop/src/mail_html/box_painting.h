// Box decoration and sizing of rendered mail, shared by boxes and tables.
#pragma once

#include "mail_html/render_context.h"
#include "qui/style.h"

#include <optional>

namespace quillery {

inline constexpr double kMaxDrawnBorder = 12;

// Background, padding, borders (one colour, at most 12 px), radii and minimum height.
void paint_box_style(const MailRenderContext& context, qui::Style& style, const BoxStyle& box);
// Width, maximum width and the box's own placement in its parent.
void size_box(const MailRenderContext& context, qui::Style& style, const BoxStyle& box,
              std::optional<TextAlign> caller_align);
qui::Align placement_of(TextAlign align);
// Makes the element open the document's link when clicked.
void make_link(MailRenderContext& context, qui::Element& element, std::string_view prefix, std::uint32_t link);

}  // namespace quillery
