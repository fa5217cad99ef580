#include "rich/link_normalize.h"

#include <cstddef>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"

namespace quillery {

namespace {

constexpr std::size_t max_link_bytes = 2048;

bool has_control_or_blank(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        if (c.value < 0x21 || (c.value >= 0x7F && c.value <= 0x9F)) return true;
        at += c.size;
    }
    return false;
}

// The link a trimmed text stands for, before its length is judged.
std::optional<std::string> candidate_for(std::string_view trimmed) {
    const std::string lowered = ascii::to_lower(trimmed);
    if (lowered.starts_with("http://") || lowered.starts_with("https://") || lowered.starts_with("mailto:"))
        return std::string(trimmed);
    if (lowered.find("://") != std::string::npos) return std::nullopt;
    // A colon alone may only be the port of a "www." host.
    if (lowered.find(':') != std::string::npos && !lowered.starts_with("www.")) return std::nullopt;
    if (trimmed.find('@') != std::string_view::npos && trimmed.find('/') == std::string_view::npos)
        return "mailto:" + std::string(trimmed);
    return "https://" + std::string(trimmed);
}

}  // namespace

std::optional<std::string> normalize_link(std::string_view text) {
    const std::string_view trimmed = unicode::trim(text);
    if (trimmed.empty() || trimmed.size() > max_link_bytes) return std::nullopt;
    if (has_control_or_blank(trimmed)) return std::nullopt;
    auto candidate = candidate_for(trimmed);
    if (!candidate) return std::nullopt;
    // A scheme with nothing after it is no link; "mailto:" is kept short.
    if (candidate->size() > 8) return candidate;
    if (candidate->size() >= 7 && ascii::to_lower(*candidate).starts_with("mailto:")) return candidate;
    return std::nullopt;
}

}  // namespace quillery
