/*
 * Resolves text styling in two steps: inherit_from fills the gaps of one style from its parent,
 * and resolve turns the optional fields into concrete values with defaults. Inheritance has to
 * come first, since resolve sees only the style it is given.
 */
#include "qui/style.h"

namespace qui {

namespace {
template <class T>
void take(std::optional<T>& field, const std::optional<T>& parent) {
    // A field that is set wins even when it holds false or 0, so a child can switch off an
    // inherited underline.
    if (!field) field = parent;
}
}  // namespace

TextStyle TextStyle::inherit_from(const TextStyle& parent) const {
    TextStyle out = *this;
    take(out.color, parent.color);
    take(out.font_family, parent.font_family);
    take(out.font_size, parent.font_size);
    take(out.font_weight, parent.font_weight);
    take(out.italic, parent.italic);
    take(out.underline, parent.underline);
    take(out.strikethrough, parent.strikethrough);
    take(out.line_height, parent.line_height);
    take(out.white_space, parent.white_space);
    take(out.overflow, parent.overflow);
    take(out.line_clamp, parent.line_clamp);
    take(out.align, parent.align);
    // A text background belongs to the runs it is set on; it is not inherited.
    return out;
}

ResolvedTextStyle ResolvedTextStyle::resolve(const TextStyle& style) {
    ResolvedTextStyle r;
    if (style.color) r.color = *style.color;
    if (style.font_family) r.font_family = *style.font_family;
    if (style.font_size) r.font_size = *style.font_size;
    if (style.font_weight) r.font_weight = *style.font_weight;
    r.italic = style.italic.value_or(false);
    r.underline = style.underline.value_or(false);
    r.strikethrough = style.strikethrough.value_or(false);
    r.background = style.background;
    // Needs r.font_size settled above: with size 20 and no line height set, this gives 1.3 x 20 =
    // 26 pixels.
    r.line_height = style.line_height.value_or(LineHeight::factor(1.3)).pixels_for(r.font_size);
    r.white_space = style.white_space.value_or(WhiteSpace::Normal);
    r.overflow = style.overflow.value_or(TextOverflow::Clip);
    r.line_clamp = style.line_clamp.value_or(0);
    r.align = style.align.value_or(TextAlign::Left);
    return r;
}

}  // namespace qui
