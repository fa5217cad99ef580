// The pieces the writing-style page is drawn from: one builder per list entry
// (contact row, phrase bar, phrase chip), the register badge, the figure
// tiles and the card of a phrase list.
#pragma once

#include "models/style_profile.h"
#include "qui/div.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillery {

qui::Div contact_style_row(const ContactStyle& contact, std::size_t position, std::size_t rows, qui::Hsla text_color,
                           qui::Hsla secondary_color);
qui::Div phrase_bar_item(const PhraseCount& entry, qui::Hsla phrase_color, qui::Hsla count_color, qui::Hsla bar_color,
                         std::uint64_t largest);
qui::Div phrase_chip(const PhraseCount& entry, qui::Hsla background, qui::Hsla phrase_color, qui::Hsla count_color);

qui::Div register_badge(StyleRegister value);

// The name of the overall register (translated; "—" for unknown).
QString register_name(StyleRegister value);

qui::Div style_stat_tile(QString value, QString caption, QString note);

// Greetings or closings with bars scaled to the list's largest count.
qui::Div phrase_bars_card(QString title, QString subtitle, std::span<const PhraseCount> entries);

// Rounded to the nearest integer, halves away from zero; 0 for a value that is not a number.
std::int64_t rounded_figure(double value);

}  // namespace quillery
