#include "engine/utf8_stream.h"

#include <cstdint>

namespace quillery {

namespace {

enum class Step { Valid, Invalid, Unfinished };

struct Sequence {
    Step step;
    std::size_t size;  // bytes of the character, or of the maximal invalid prefix (at least 1)
};

// The sequence that starts at `at`, with the continuation ranges of RFC 3629.
Sequence sequence_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {Step::Valid, 1};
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
        return {Step::Invalid, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) return {Step::Unfinished, i};
        const std::uint8_t next = byte(at + i);
        const std::uint8_t min = i == 1 ? low : std::uint8_t{0x80};
        const std::uint8_t max = i == 1 ? high : std::uint8_t{0xBF};
        if (next < min || next > max) return {Step::Invalid, i};
    }
    return {Step::Valid, length};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string drain_valid_utf8(std::string& pending, std::string_view piece) {
    pending.append(piece);
    bool has_invalid = false;
    std::size_t valid_end = 0;
    std::size_t at = 0;
    while (at < pending.size()) {
        const Sequence seq = sequence_at(pending, at);
        if (seq.step == Step::Unfinished) break;
        if (seq.step == Step::Invalid) has_invalid = true;
        at += seq.size;
        if (!has_invalid) valid_end = at;
    }
    if (!has_invalid) {
        std::string out = pending.substr(0, valid_end);
        pending.erase(0, valid_end);
        return out;
    }
    std::string out;
    out.reserve(pending.size() + kReplacement.size());
    at = 0;
    while (at < pending.size()) {
        const Sequence seq = sequence_at(pending, at);
        if (seq.step == Step::Valid) {
            out.append(pending, at, seq.size);
        } else {
            out.append(kReplacement);
        }
        at += seq.size;
    }
    pending.clear();
    return out;
}

}  // namespace quillery
