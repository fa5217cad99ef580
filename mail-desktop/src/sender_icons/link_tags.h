// Icons named by a home page's link tags, ranked: the largest declared size
// first, then SVG, then apple-touch icons, then plain icons, mask icons last.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery::sender_icons {

struct IconCandidate {
    std::string url;
    std::int64_t score = 0;

    bool operator==(const IconCandidate&) const = default;
};

// Only &quot;, &#39;, &#38; and &amp; are decoded, each once, in that order.
std::string decode_attribute_entities(std::string_view text);

// The quoted attributes of one tag, names lower-cased; a later attribute of
// the same name replaces an earlier one. Unquoted values are not read.
std::map<std::string, std::string> parse_link_attributes(std::string_view tag);

// The candidate one link tag gives, with its href resolved against the base
// URL; none unless it is an icon link to an https URL with a plain host.
std::optional<IconCandidate> icon_candidate(std::string_view tag, std::string_view base_url);

// The URLs to try on one host, at most eight: the page's candidates by score
// (equal scores in document order, each URL once), then "/apple-touch-icon.png"
// and "/favicon.ico" of the base URL.
std::vector<std::string> icon_urls_to_try(std::string_view page, std::string_view base_url);

}  // namespace quillery::sender_icons
