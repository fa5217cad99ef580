/*
 * Splits a mail body into lines and walks down to the first one that is no longer the sender's own
 * text. Both public functions ask ends_written_part about one line at a time, so they stop at the
 * same kinds of line. One returns the byte offset of that line, the other rebuilds the text above
 * it, drops device signatures and then cuts at the account signature.
 */
#include "text/quoted_reply.h"

#include "core/unicode.h"
#include "text/patterns.h"
#include "text/plain_text.h"

#include <array>
#include <span>
#include <vector>

namespace quillery {
namespace {

// Built on the first call and reused, as compiling the expression is costly. The anchors make it
// match a whole trimmed line. A line starting with "il" or "on" may lack the colon, others need
// it: "On Monday Anna wrote" matches, "Anna wrote" does not, "Anna wrote:" does.
const RE2& reply_header_pattern() {
    static const RE2 pattern = [] {
        const std::string ws = "[" + std::string(kWhiteSpaceClass) + "]";
        return RE2("(?i)^((il|on) .{0,200}(ha scritto|wrote)" + ws + "*:?" + ws +
                   "*|.{0,200}(ha scritto|wrote)" + ws + "*:" + ws + "*|-{2,}" + ws +
                   "*(messaggio originale|original message|messaggio inoltrato|forwarded "
                   "message).*|_{10,})$");
    }();
    return pattern;
}

constexpr std::array<std::string_view, 5> kHeaderWords{"inviato:", "sent:", "data:", "a:", "to:"};
constexpr std::array<std::string_view, 5> kDeviceSignatureStarts{
    "inviato da iphone", "inviato dal mio", "sent from my", "inviato da outlook", "get outlook for"};

bool contains_any(std::string_view text, std::span<const std::string_view> words) {
    for (auto word : words) {
        if (text.find(word) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A block of forwarded or quoted headers: "Da:"/"From:" with a date, sender
// or recipient header within the next three lines.
bool starts_header_block(const std::vector<std::string_view>& lines, std::size_t i,
                         std::string_view lower) {
    if (!(lower.starts_with("da:") || (lower.size() >= 5 && lower.starts_with("from:")))) {
        return false;
    }
    std::string following;
    // Stops early at the end of the body, so a "From:" on the last line finds no header words and
    // is not a block.
    for (std::size_t j = i + 1; j < lines.size() && j <= i + 3; ++j) {
        if (!following.empty()) {
            following.push_back(' ');
        }
        following.append(lines[j]);
    }
    return contains_any(unicode::to_lower(following), kHeaderWords);
}

// A reply header whose "wrote:" half was wrapped onto the next line.
bool starts_wrapped_reply_header(const std::vector<std::string_view>& lines, std::size_t i,
                                 std::string_view lower) {
    // The test on i + 1 keeps lines[i + 1] below within the vector.
    if (!(lower.starts_with("il giorno") || lower.starts_with("on ")) || i + 1 >= lines.size()) {
        return false;
    }
    std::string next = unicode::to_lower(lines[i + 1]);
    return next.find("ha scritto") != std::string::npos || next.find("wrote") != std::string::npos;
}

bool is_device_signature(std::string_view lower) {
    for (auto start : kDeviceSignatureStarts) {
        if (lower.starts_with(start)) {
            return true;
        }
    }
    return false;
}

// A quoted line, the signature separator, or a reply or forward header.
bool ends_written_part(const std::vector<std::string_view>& lines, std::size_t i) {
    std::string_view trimmed = unicode::trim(lines[i]);
    // Trimming comes first, so the usual separator "-- " with its trailing space is equal to "--"
    // here.
    if (trimmed.starts_with('>') || trimmed == "--") {
        return true;
    }
    if (RE2::PartialMatch(re2::StringPiece(trimmed.data(), trimmed.size()), reply_header_pattern())) {
        return true;
    }
    const std::string lower = unicode::to_lower(trimmed);
    return lower.size() >= 3 &&
           (starts_header_block(lines, i, lower) || starts_wrapped_reply_header(lines, i, lower));
}

}  // namespace

std::size_t quoted_reply_offset(std::string_view body) {
    const auto lines = split_at_line_feeds(body);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (ends_written_part(lines, i)) {
            // The lines are views into body, so the distance between the two pointers is the byte
            // offset.
            return static_cast<std::size_t>(lines[i].data() - body.data());
        }
    }
    return body.size();
}

std::string strip_quoted_reply(std::string_view body, std::optional<std::string_view> signature) {
    // Kept in a named local because the line views point into it.
    const std::string normalized = normalize_newlines(body);
    const auto lines = split_at_line_feeds(normalized);
    std::string kept;
    bool first = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (ends_written_part(lines, i)) {
            break;
        }
        const std::string lower = unicode::to_lower(unicode::trim(lines[i]));
        // Skips just this line and goes on, so text below a device signature is kept.
        if (lower.size() >= 3 && is_device_signature(lower)) {
            continue;
        }
        if (!first) {
            // The line feed goes before a kept line, so a skipped line leaves no gap.
            kept.push_back('\n');
        }
        kept.append(lines[i]);
        first = false;
    }
    if (signature) {
        std::string_view trimmed_signature = unicode::trim(*signature);
        // An empty signature would be found at position 0 and wipe the whole text.
        if (!trimmed_signature.empty()) {
            std::size_t at = kept.find(trimmed_signature);
            if (at != std::string::npos) {
                kept.resize(at);
            }
        }
    }
    return std::string(unicode::trim(kept));
}

}  // namespace quillery
