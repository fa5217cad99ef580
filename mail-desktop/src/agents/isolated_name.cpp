/*
 * Wraps a name in a first-strong isolate and its closing mark, copying it byte by byte and leaving
 * out directional marks that could break the pair.
 */
#include "agents/isolated_name.h"

namespace quillery {

namespace {

// UTF-8 of U+202A..U+202E and U+2066..U+2069: E2 80 AA..AE, E2 81 A6..A9.
std::size_t bidi_mark_length(std::string_view text, std::size_t at) {
    // Needs three bytes left, so a sequence cut short at the end of the name is copied as ordinary
    // bytes and never read past.
    if (text.size() - at < 3 || static_cast<unsigned char>(text[at]) != 0xE2) return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    const bool embedding = second == 0x80 && third >= 0xAA && third <= 0xAE;
    const bool isolate = second == 0x81 && third >= 0xA6 && third <= 0xA9;
    return embedding || isolate ? 3 : 0;
}

}  // namespace

std::string isolated_name(std::string_view name) {
    std::string out = "\u2068";
    for (std::size_t i = 0; i < name.size();) {
        if (const std::size_t skip = bidi_mark_length(name, i)) {
            i += skip;
            continue;
        }
        out += name[i++];
    }
    out += "\u2069";
    return out;
}

}  // namespace quillery
