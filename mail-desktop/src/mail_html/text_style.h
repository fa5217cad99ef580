// The text properties an element hands down to its content: the parent's,
// refined by the default look of the element's tag and then by its own
// declarations. Links are accepted here, once, for the whole document.
#pragma once

#include "mail_html/build_context.h"
#include "mail_html/element_style.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

struct TextStyle {
    std::optional<CssColor> color;
    std::optional<CssColor> background;
    std::optional<std::uint32_t> link;
    LineHeight line_height = LineHeight::factor(1.5f);
    float font_size = 14;
    std::uint16_t font_weight = 400;
    bool italic = false, underline = false, line_through = false, monospace = false, preserve_white_space = false,
         no_wrap = false;
    std::uint8_t quote = 0;
    TextAlign text_align = TextAlign::Left;
    std::optional<TextAlign> block_align;
    TextTransform text_transform = TextTransform::None;
    std::uint8_t list_depth = 0;

    RunStyle run_style() const;
};

// The target to keep for an href (http, https, mailto and tel as written,
// "www." made https), or nothing: every other scheme and every relative or
// in-page reference is refused.
std::optional<std::string> safe_link_target(std::string_view href);

TextStyle resolve_text_style(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                             const TextStyle& parent);

}  // namespace quillery
