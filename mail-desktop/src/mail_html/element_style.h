// The values an element's own declarations set: presentational attributes,
// then the matching style-sheet rules, then its style attribute, applied in
// that order to one fixed record. Nothing is inherited here; an unset field
// is left for the text style and the box builders to decide.
#pragma once

#include "mail_html/css_values.h"
#include "mail_html/html_tree.h"
#include "mail_html/mail_document.h"
#include "mail_html/style_sheets.h"

#include <array>
#include <optional>

namespace quillery {

struct MarginValue {
    enum class Kind : std::uint8_t { Unset, Px, Auto };
    Kind kind = Kind::Unset;
    float value = 0;
    bool is_auto() const { return kind == Kind::Auto; }
    bool is_px() const { return kind == Kind::Px; }
};

struct LineHeight {
    enum class Kind : std::uint8_t { Factor, Px };
    Kind kind = Kind::Factor;
    float value = 1.5f;
    static LineHeight factor(float v) { return {Kind::Factor, v}; }
    static LineHeight px(float v) { return {Kind::Px, v}; }
};

enum class DisplayKind : std::uint8_t { None, Block, Inline, InlineBlock };
enum class TextTransform : std::uint8_t { None, Uppercase, Lowercase, Capitalize };

struct BackgroundValue {
    enum class Kind : std::uint8_t { Unset, Transparent, Color };
    Kind kind = Kind::Unset;
    CssColor color;
    bool is_color() const { return kind == Kind::Color; }
    bool is_set() const { return kind != Kind::Unset; }
};

struct ElementStyle {
    std::optional<float> font_size;
    std::optional<CssColor> color;
    std::array<std::optional<float>, 4> padding;  // top, right, bottom, left
    std::optional<float> min_height;
    std::optional<float> border_width;
    std::optional<CssColor> border_color;
    std::optional<std::array<float, 4>> border_radius;
    std::optional<float> border_spacing;
    BackgroundValue background;
    std::array<MarginValue, 4> margin;
    std::optional<CssLength> width, max_width;
    std::array<std::optional<css::BorderSide>, 4> border;
    std::optional<LineHeight> line_height;
    std::optional<std::uint16_t> font_weight;
    bool hidden = false;
    bool max_height_zero = false;
    bool overflow_hidden = false;
    bool list_style_none = false;
    bool border_collapse = false;
    std::optional<bool> italic, underline, line_through, border_style_visible, monospace, preserve_white_space, no_wrap;
    std::optional<TextAlign> text_align, block_align;
    std::optional<VerticalAlign> vertical_align;
    std::optional<DisplayKind> display;
    std::optional<TextTransform> text_transform;

    // Hidden by display, visibility/opacity, or a zero height that clips.
    bool is_invisible() const {
        return display == DisplayKind::None || hidden || (max_height_zero && overflow_hidden);
    }
};

// The pixel size of an HTML font size attribute ("+2", "-1", "5"), as a
// declaration value such as "24px".
std::optional<std::string> html_font_size(std::string_view value);

ElementStyle compute_element_style(const SheetDeclarations& sheet, const HtmlTree& tree, NodeId element,
                                   std::string_view tag, float parent_font_size);

}  // namespace quillery
