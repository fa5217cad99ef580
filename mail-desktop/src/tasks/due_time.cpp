/*
 * Turns typed text into a time of day by cutting it into an hour and a minute part, parsing each
 * as a plain number and checking the ranges once at the end for every accepted shape.
 */
#include "tasks/due_time.h"

#include "core/unicode.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"

#include <limits>

namespace quillery {

namespace {

// An unsigned 32-bit decimal: an optional "+", then digits only.
std::optional<unsigned> parse_part(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so value is below 2^32 before the next multiplication and
        // cannot overflow its 64 bits.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<TimeOfDay> parse_due_time(std::string_view raw) {
    const std::string_view text = unicode::trim(raw);
    std::optional<unsigned> hours, minutes;
    // Only the first separator splits: "18:30:15" leaves "30:15" as minutes, which fails. "18:"
    // fails as well, on its empty minutes.
    if (const std::size_t split = text.find_first_of(":."); split != std::string_view::npos) {
        hours = parse_part(unicode::trim(text.substr(0, split)));
        minutes = parse_part(unicode::trim(text.substr(split + 1)));
    } else if (text.size() == 4) {
        // The cut after two bytes would fall inside a multi-byte character.
        if (is_continuation_byte(text[2])) return std::nullopt;
        hours = parse_part(text.substr(0, 2));
        minutes = parse_part(text.substr(2));
    } else {
        // "8" becomes 8:00, while "800" is read as 800 hours and fails the range check.
        hours = parse_part(text);
        minutes = 0u;
    }
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    return TimeOfDay{*hours, *minutes};
}

qui::AnyElement invalid_time_notice() {
    return qui::into_element(qui::text(QString::fromStdString(tr("Orario non valido: usa il formato 18:00.")))
                                 .id("task-time-invalid")
                                 .text_size(12)
                                 .text_color(current_theme().danger));
}

}  // namespace quillery
