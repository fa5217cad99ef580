#pragma once

#include "qui/color.h"

#include <QString>
#include <optional>
#include <vector>

namespace qui {

// A length for layout: automatic, pixels or a percentage of the parent.
struct Length {
    enum class Kind { Auto, Px, Percent };
    Kind kind = Kind::Auto;
    double value = 0;

    static Length auto_() { return {}; }
    static Length px(double v) { return {Kind::Px, v}; }
    static Length percent(double v) { return {Kind::Percent, v}; }
    bool is_auto() const { return kind == Kind::Auto; }
    bool operator==(const Length&) const = default;
};
inline Length px(double v) { return Length::px(v); }
inline Length pct(double v) { return Length::percent(v); }

template <class T>
struct Edges {
    T top{}, right{}, bottom{}, left{};
    static Edges all(T v) { return {v, v, v, v}; }
};

struct Corners {
    double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static Corners all(double r) { return {r, r, r, r}; }
    bool is_zero() const { return top_left <= 0 && top_right <= 0 && bottom_right <= 0 && bottom_left <= 0; }
    bool operator==(const Corners&) const = default;
};

struct BoxShadow {
    Hsla color;
    double offset_x = 0, offset_y = 0;
    double blur = 0, spread = 0;
    bool inset = false;
};

enum class Cursor { Default, Pointer, Text, Move, ResizeColumn, ResizeRow, NotAllowed, Grab, Grabbing };

enum class Display { Flex, None };
enum class Position { Relative, Absolute };
enum class FlexDirection { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap { NoWrap, Wrap };
enum class Align { Auto, Start, Center, End, Stretch, Baseline, SpaceBetween, SpaceAround };
enum class Justify { Start, Center, End, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Overflow { Visible, Hidden, Scroll };

// The height of a text's line boxes: a length in pixels, or a multiple of the
// font size. A multiple is inherited as the multiple, so every text below
// scales it by its own size.
class LineHeight {
public:
    static LineHeight px(double pixels) { return {Kind::Px, pixels}; }
    static LineHeight factor(double of_font_size) { return {Kind::Factor, of_font_size}; }
    double pixels_for(double font_size) const { return kind_ == Kind::Px ? value_ : value_ * font_size; }
    bool is_factor() const { return kind_ == Kind::Factor; }
    double value() const { return value_; }
    bool operator==(const LineHeight&) const = default;

private:
    enum class Kind { Px, Factor };
    LineHeight(Kind kind, double value) : kind_(kind), value_(value) {}
    Kind kind_;
    double value_;
};

enum class WhiteSpace { Normal, NoWrap };
enum class TextOverflow { Clip, Ellipsis };
enum class TextAlign { Left, Center, Right };

// Text properties are inherited: an unset field takes the parent's value.
struct TextStyle {
    std::optional<Hsla> color;
    std::optional<QString> font_family;
    std::optional<double> font_size;
    std::optional<int> font_weight;  // CSS weights, 100..900
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<Hsla> background;
    std::optional<LineHeight> line_height;  // unset: 1.3 x the font size
    std::optional<WhiteSpace> white_space;
    std::optional<TextOverflow> overflow;
    std::optional<int> line_clamp;
    std::optional<TextAlign> align;

    // Fields set here override those of `parent`.
    TextStyle inherit_from(const TextStyle& parent) const;
};

// Fully resolved text style with defaults applied.
struct ResolvedTextStyle {
    Hsla color = black();
    QString font_family;
    double font_size = 14;
    int font_weight = 400;
    bool italic = false, underline = false, strikethrough = false;
    std::optional<Hsla> background;
    double line_height = 0;  // pixels
    WhiteSpace white_space = WhiteSpace::Normal;
    TextOverflow overflow = TextOverflow::Clip;
    int line_clamp = 0;
    TextAlign align = TextAlign::Left;

    static ResolvedTextStyle resolve(const TextStyle& style);
};

// A drawing transformation: scale (sx, sy) and rotation (degrees, clockwise)
// about the element's centre, then a move by (dx, dy).
struct Transform {
    double dx = 0, dy = 0, sx = 1, sy = 1, rotation = 0;
    bool is_identity() const { return dx == 0 && dy == 0 && sx == 1 && sy == 1 && rotation == 0; }
};

struct Style {
    // Layout
    Display display = Display::Flex;
    Position position = Position::Relative;
    FlexDirection direction = FlexDirection::Row;
    FlexWrap wrap = FlexWrap::NoWrap;
    Align align_items = Align::Stretch;
    Align align_self = Align::Auto;
    Align align_content = Align::Start;
    Justify justify = Justify::Start;
    double flex_grow = 0, flex_shrink = 1;
    Length flex_basis;
    Length width, height, min_width, min_height, max_width, max_height;
    Edges<Length> inset{Length::auto_(), Length::auto_(), Length::auto_(), Length::auto_()};
    Edges<Length> margin{Length::px(0), Length::px(0), Length::px(0), Length::px(0)};
    Edges<double> padding;
    double gap_x = 0, gap_y = 0;
    std::optional<double> aspect_ratio;
    Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;

    // Visuals
    std::optional<Hsla> background;
    Edges<double> border_widths;
    Hsla border_color = transparent();
    Corners radii;
    std::vector<BoxShadow> shadows;
    double opacity = 1;
    std::optional<Cursor> cursor;
    Transform transform;

    TextStyle text;

    bool is_flex_column() const { return direction == FlexDirection::Column || direction == FlexDirection::ColumnReverse; }
    bool has_border() const {
        return border_widths.top > 0 || border_widths.right > 0 || border_widths.bottom > 0 || border_widths.left > 0;
    }
};

}  // namespace qui
