/*
 * Builds the pieces of the writing-style page: contact rows, phrase bars and chips, register
 * labels and figure tiles. The functions keep no state and turn profile values into elements,
 * reading the current theme where no colour is passed in. Missing text and an unknown register
 * appear as a dash. Bars are scaled within their own card, so their lengths can't be compared
 * between cards.
 */
#include "style_page/style_items.h"

#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/page_blocks.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

QString digits(std::uint64_t value) { return QString::number(value); }

QString text_or_dash(const std::optional<std::string>& text) { return text ? q(*text) : QStringLiteral("—"); }

// The name leads and the address goes below it in smaller type. Without a name the address takes
// the first line and isn't repeated.
qui::Div name_cell(const ContactStyle& contact, qui::Hsla secondary_color) {
    // Both branches are existing strings, so this binds to the contact's own text without a copy.
    const std::string& display = contact.name ? *contact.name : contact.address;
    qui::Div lines = qui::div().flex().flex_col().flex_1().min_w(0).child(qui::text(q(display)).truncate());
    if (contact.name)
        std::move(lines).child(qui::text(q(contact.address)).text_size(12).text_color(secondary_color).truncate());
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(8)
        .flex_1()
        .min_w(0)
        .child(initials_avatar(display, std::nullopt, 26).flex_shrink_0())
        .child(std::move(lines));
}

}  // namespace

// `position` counts from zero and `rows` is the number of rows drawn. The columns after the name
// have fixed widths and don't shrink, which keeps them aligned from row to row, while the name
// cell takes the remaining space and truncates.
qui::Div contact_style_row(const ContactStyle& contact, std::size_t position, std::size_t rows, qui::Hsla text_color,
                           qui::Hsla secondary_color) {
    qui::Div row = qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .py(8)
                       .px(16)
                       .text_color(text_color)
                       .child(name_cell(contact, secondary_color))
                       .child(qui::div().w(60).flex_shrink_0().flex().flex_row().justify_end().child(
                           qui::text(digits(contact.messageCount))))
                       .child(qui::div().w(190).flex_shrink_0().pl(16).pr(12).child(qui::text(text_or_dash(contact.greeting)).truncate()))
                       .child(qui::div().w(160).flex_shrink_0().pr(12).child(qui::text(text_or_dash(contact.closing)).truncate()))
                       .child(qui::div().w(90).flex_shrink_0().flex().flex_row().child(register_badge(contact.register_)));
    qui::Div entry = qui::div().flex().flex_col().child(std::move(row));
    // The line separates rows, so the last one has none: of three rows, positions 0 and 1 get it
    // and position 2 doesn't.
    if (position + 1 != rows) std::move(entry).child(qui::div().h(1).w_full().flex_shrink_0().bg(current_theme().border));
    return entry;
}

// `largest` must be at least 1 and no smaller than `entry.count`, or the division fails or the bar
// grows wider than its track.
qui::Div phrase_bar_item(const PhraseCount& entry, qui::Hsla phrase_color, qui::Hsla count_color, qui::Hsla bar_color,
                         std::uint64_t largest) {
    // With a largest count of 12, an entry counted 3 times gives 0.25 and a bar 25 percent wide.
    // Converting before dividing avoids integer division, which would give 0 for every entry below
    // the largest.
    const float fill = static_cast<float>(entry.count) / static_cast<float>(largest);
    return qui::div()
        .flex()
        .flex_col()
        .gap(4)
        .child(qui::div()
                   .flex()
                   .flex_row()
                   .items_center()
                   .gap(8)
                   .child(qui::text(q(entry.text)).flex_1().min_w(0).text_color(phrase_color).truncate())
                   .child(qui::text(digits(entry.count)).flex_shrink_0().text_size(13).text_color(count_color)))
        .child(qui::div().h(4).w_full().child(
            qui::div().h_full().w(qui::pct(static_cast<double>(fill) * 100)).rounded(9999).bg(bar_color.alpha_mul(0.8f))));
}

// The chip has a fixed height and doesn't wrap, so a long phrase makes it wider instead of taller.
qui::Div phrase_chip(const PhraseCount& entry, qui::Hsla background, qui::Hsla phrase_color, qui::Hsla count_color) {
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(6)
        .h(26)
        .px(10)
        .rounded(12)
        .bg(background)
        .text_size(13)
        .text_color(phrase_color)
        .whitespace_nowrap()
        .child(qui::text(q("«" + entry.text + "»")))
        .child(qui::text(digits(entry.count)).text_color(count_color));
}

qui::Div register_badge(StyleRegister value) {
    switch (value) {
        case StyleRegister::tu: return status_badge(q(tr("Tu")), Tone::Success);
        case StyleRegister::lei: return status_badge(q(tr("Lei")), Tone::Accent);
        case StyleRegister::mixed: return status_badge(q(tr("Misto")), Tone::Warning);
        // Unknown leaves the switch for the plain dash below, as would a value outside the
        // enumeration.
        case StyleRegister::unknown: break;
    }
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .h(20)
        .px(7)
        .text_size(12)
        .font_weight(480)
        .text_color(current_theme().text_muted)
        .child(qui::text("—"));
}

// Uses the same cases as the badge, but as plain text and with a longer label for `lei`.
QString register_name(StyleRegister value) {
    switch (value) {
        case StyleRegister::tu: return q(tr("Tu"));
        case StyleRegister::lei: return q(tr("Lei / Voi"));
        case StyleRegister::mixed: return q(tr("Misto"));
        case StyleRegister::unknown: break;
    }
    return QStringLiteral("—");
}

qui::Div style_stat_tile(QString value, QString caption, QString note) {
    return tile_surface().flex_1().min_w(0).p(16).child(metric_tile(std::move(value), std::move(caption), std::move(note)));
}

qui::Div phrase_bars_card(QString title, QString subtitle, std::span<const PhraseCount> entries) {
    const Theme& theme = current_theme();
    // Starting at 1 keeps the divisor above zero even when every count is 0; those bars then have
    // zero width.
    std::uint64_t largest = 1;
    for (const PhraseCount& entry : entries) largest = std::max(largest, entry.count);
    qui::Div list = qui::div().flex().flex_col().gap(12);
    // The card keeps its header when there are no entries and shows a short notice in place of
    // bars.
    if (entries.empty()) std::move(list).child(qui::text(q(tr("Nessun dato"))).text_size(13).text_color(theme.text_muted));
    for (const PhraseCount& entry : entries)
        std::move(list).child(phrase_bar_item(entry, theme.text, theme.text_secondary, theme.accent, largest));
    return card(20, 16).flex().flex_col().gap(12).flex_1().min_w(0).child(
        section_header(std::move(title), std::move(subtitle))).child(std::move(list));
}

// Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. NaN and infinities have no
// integer counterpart and llround gives no dependable result for them, so they become 0 first.
std::int64_t rounded_figure(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::llround(value));
}

}  // namespace quillery
