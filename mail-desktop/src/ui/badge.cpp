/*
 * Builds small inline markers out of a dot, a one-line text and a tint. Colours come from the
 * installed theme at the moment of the call, so a marker has to be built again after a theme
 * change. The label and account markers take the caller's colour, while the status pill maps its
 * tone to a text and background pair.
 */
#include "ui/badge.h"

#include "qui/text.h"
#include "theme/theme.h"
#include "ui/icons.h"

namespace quillery {

namespace {

// The radius far exceeds half the 6 px size, which makes a circle; without flex_shrink_0 a long
// name could squeeze it.
qui::Div dot(qui::Hsla color) { return qui::div().flex_shrink_0().size(6).rounded(9999).bg(color); }

qui::Text truncated(const QString& text) { return qui::text(text).truncate(); }

}  // namespace

ToneColors tone_colors(Tone tone) {
    const Theme& t = current_theme();
    switch (tone) {
        case Tone::Neutral: return {t.text_secondary, t.surface_subtle};
        case Tone::Success: return {t.success, t.success_soft};
        case Tone::Accent: return {t.accent, t.accent_soft};
        case Tone::Warning: return {t.warning, t.warning_soft};
        case Tone::Danger: return {t.danger, t.danger_soft};
        case Tone::Teal: return {t.teal, t.teal_soft};
    }
    // Reached only by a value outside the enum, which then looks Neutral.
    return {t.text_secondary, t.surface_subtle};
}

// The fill is the label's own colour at 12% of its alpha, or 22% in the dark theme; the text keeps
// a theme colour, so it doesn't depend on the label's colour.
qui::Div label_pill(const QString& name, qui::Hsla color) {
    const Theme& theme = current_theme();
    return qui::div()
        .flex()
        .flex_row()
        .flex_shrink_0()
        .items_center()
        .gap(4)
        .max_w(160)
        .px(6)
        .h(18)
        .rounded(6)
        .bg(color.alpha_mul(theme.dark ? 0.22f : 0.12f))
        .text_size(12)
        .font_weight(480)
        .text_color(theme.text_secondary)
        .child(dot(color))
        .child(truncated(name));
}

// Unlike the label chip it has no width limit; min_w(0) lets a narrow row shrink it, and the name
// is then cut.
qui::Div account_badge(const QString& name, qui::Hsla color) {
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(5)
        .min_w(0)
        .text_size(12)
        .text_color(current_theme().text_muted)
        .child(dot(color))
        .child(truncated(name));
}

qui::Div status_badge(const QString& text, Tone tone, std::optional<std::string_view> icon_name) {
    const ToneColors colors = tone_colors(tone);
    auto pill = qui::div()
                    .flex()
                    .flex_row()
                    .flex_shrink_0()
                    .items_center()
                    .gap(4)
                    .px(7)
                    .h(20)
                    .rounded(6)
                    .bg(colors.background)
                    .text_size(12)
                    .font_weight(480)
                    .text_color(colors.text)
                    .whitespace_nowrap();
    // std::move is only a cast here: the call adds the child to `pill` itself, which stays in use
    // on the next line.
    if (icon_name) std::move(pill).child(icon(*icon_name, 9));
    return std::move(pill).child(qui::text(text));
}

}  // namespace quillery
