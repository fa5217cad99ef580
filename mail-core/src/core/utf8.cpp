/*
 * Checks, decodes, encodes and cuts UTF-8 text. utf8_sequence_at classifies the bytes at a
 * position by hand and serves is_valid_utf8, while the decoding functions use ICU's macros.
 * Counting, cutting and repairing all step by the size the decoders report, which is at least 1,
 * so their loops always advance. An ill-formed byte counts there as one character of one byte.
 */
#include "core/utf8.h"

#include <cstdint>
#include <cstring>

#include <unicode/utf8.h>

namespace quillery {

// The position must lie inside the text. For a sequence that is not valid, the size counts the
// bytes that fitted before the fault: E2 82 at the end of the text is unfinished with 2, and E2 82
// 41 is invalid with 2, leaving 41 to be read afresh.
Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {Utf8Step::valid, 1};
    // The ranges of the second byte exclude overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Stray continuation bytes (80 to BF), C0 and C1, which could only start overlong forms,
        // and F5 to FF cannot lead a sequence.
        return {Utf8Step::invalid, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) return {Utf8Step::unfinished, i};
        const std::uint8_t next = byte(at + i);
        // Only the second byte has a narrowed range; later ones take any continuation byte.
        const std::uint8_t min = i == 1 ? low : std::uint8_t{0x80};
        const std::uint8_t max = i == 1 ? high : std::uint8_t{0xBF};
        if (next < min || next > max) return {Utf8Step::invalid, i};
    }
    return {Utf8Step::valid, length};
}

bool is_valid_utf8(std::string_view text) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::size_t at = 0; at < text.size();) {
        // Most stored text is ASCII: step over it eight bytes at a time.
        std::uint64_t word = 0;
        // The size check keeps the eight-byte read inside the text, and memcpy makes it valid at
        // any alignment.
        if (text.size() - at >= sizeof word) {
            std::memcpy(&word, text.data() + at, sizeof word);
            // A clear top bit in each of the eight bytes means they are all ASCII, whatever the
            // machine's byte order.
            if ((word & high_bits) == 0) {
                at += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Sequence sequence = utf8_sequence_at(text, at);
        // A sequence cut off by the end of the text also makes it invalid.
        if (sequence.step != Utf8Step::valid) return false;
        at += sequence.size;
    }
    return true;
}

Utf8Char utf8_char_at(std::string_view text, std::size_t at) {
    auto length = static_cast<int32_t>(text.size());
    auto i = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    if (c < 0) {
        // The size is 1 however far the macro moved, so E2 82 41 reads as two replacement
        // characters and then "A".
        return {U'\uFFFD', 1};
    }
    return {static_cast<char32_t>(c), static_cast<std::size_t>(i) - at};
}

// Reads the character that ends just before the given position, which must be above 0.
Utf8Char utf8_char_before(std::string_view text, std::size_t end) {
    auto i = static_cast<int32_t>(end);
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, i, c);
    if (c < 0) {
        return {U'\uFFFD', 1};
    }
    return {static_cast<char32_t>(c), end - static_cast<std::size_t>(i)};
}

void append_utf8(std::string& out, char32_t value) {
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool failed = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(value), failed);
    // Surrogates and values above U+10FFFF cannot be encoded; the bytes of U+FFFD are written
    // instead.
    if (failed) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string utf8_well_formed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = utf8_char_at(text, i);
        // A genuine U+FFFD in the text has size 3, so size 1 marks a bad byte. Each one becomes
        // three bytes, and the result can be longer than the input.
        if (ch.value == U'\uFFFD' && ch.size == 1 && static_cast<unsigned char>(text[i]) >= 0x80) {
            append_utf8(out, ch.value);
        } else {
            out.append(text, i, ch.size);
        }
        i += ch.size;
    }
    return out;
}

std::size_t utf8_char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8_char_at(text, i).size) {
        ++count;
    }
    return count;
}

std::string_view utf8_first_chars(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) {
        i += utf8_char_at(text, i).size;
    }
    return text.substr(0, i);
}

// Walks back from the end, so the cost depends on the count asked for and not on the length of the
// text.
std::string_view utf8_last_chars(std::string_view text, std::size_t count) {
    std::size_t i = text.size();
    for (; i > 0 && count > 0; --count) {
        i -= utf8_char_before(text, i).size;
    }
    return text.substr(i);
}

// Keeps the longest run of whole characters that fits the limit: "aé€" takes 1, 2 and 3 bytes, so
// a limit of 4 keeps "aé", 3 bytes.
std::string_view utf8_cut_to_bytes(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i + utf8_char_at(text, i).size;
        if (next > limit) {
            break;
        }
        i = next;
    }
    return text.substr(0, i);
}

}  // namespace quillery
