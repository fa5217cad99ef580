/*
 * Joins token pieces into whole UTF-8 characters, holding an unfinished one in pending until later
 * bytes complete it. For "€", a piece E2 82 gives nothing and the next piece AC gives all three
 * bytes.
 */
#include "engine/utf8_stream.h"

#include "core/utf8.h"

namespace quillery {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string drain_valid_utf8(std::string& pending, std::string_view piece) {
    pending.append(piece);
    bool has_invalid = false;
    std::size_t valid_end = 0;
    std::size_t at = 0;
    while (at < pending.size()) {
        const Utf8Sequence seq = utf8_sequence_at(pending, at);
        if (seq.step == Utf8Step::unfinished) break;
        if (seq.step == Utf8Step::invalid) has_invalid = true;
        at += seq.size;
        if (!has_invalid) valid_end = at;
    }
    if (!has_invalid) {
        std::string out = pending.substr(0, valid_end);
        pending.erase(0, valid_end);
        return out;
    }
    // After an invalid sequence nothing is held back: each bad or unfinished sequence becomes
    // U+FFFD and pending is emptied.
    std::string out;
    out.reserve(pending.size() + kReplacement.size());
    at = 0;
    while (at < pending.size()) {
        const Utf8Sequence seq = utf8_sequence_at(pending, at);
        if (seq.step == Utf8Step::valid) {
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
