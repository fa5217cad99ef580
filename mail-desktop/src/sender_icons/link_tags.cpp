/*
 * Finds icon links in a page's HTML by regular expression and returns a ranked list of URLs to
 * try. icon_urls_to_try cuts out the link tags, icon_candidate reads each one's attributes and
 * gives it a URL and a score, and the sorted URLs are followed by two fixed paths before the list
 * is cut to its limit. Scores share one scale with declared pixel sizes, so the constants below
 * decide where an icon without a size stands among those with one.
 */
#include "sender_icons/link_tags.h"

#include <re2/re2.h>

#include <algorithm>
#include <charconv>

#include "core/ascii.h"
#include "core/unicode.h"
#include "platform/http_agent.h"

namespace quillery::sender_icons {
namespace {

constexpr std::size_t kMaxUrlsPerHost = 8;
constexpr std::int64_t kAppleTouchScore = 180;
constexpr std::int64_t kPlainIconScore = 32;
constexpr std::int64_t kSvgScore = 150;
constexpr std::int64_t kMaskScore = 1;

// The tag ends at the first ">", even one inside a quoted value. As a function-local static the
// pattern is compiled once, on first use.
const RE2& link_tag_pattern() {
    static const RE2 pattern(R"((?is)(<link\b[^>]*>))");
    return pattern;
}

const RE2& attribute_pattern() {
    static const RE2 pattern(R"re((?s)([a-zA-Z-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    return pattern;
}

// Builds a new string and searches on from behind each match, so inserted text is not scanned
// again within the same call. The searched text must not be empty, or the loop would not advance.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    out.append(text, start);
    text = std::move(out);
}

// An optional sign and digits only, within the signed 64-bit range.
std::optional<std::int64_t> parse_integer(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus, so a plus is taken off first.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads only the number before the first "x": "180X180" gives 180 and "32x32 64x64" gives 32,
// while "any" has no number and gives none.
std::optional<std::int64_t> declared_size(std::string_view sizes) {
    const std::string lowered = ascii::to_lower(sizes);
    const std::string_view first = std::string_view(lowered).substr(0, lowered.find('x'));
    return parse_integer(unicode::trim(first));
}

std::string url_path_lowered(std::string_view url) {
    std::string_view rest = url;
    if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos)
        rest.remove_prefix(scheme_end + 3);
    const auto path_start = rest.find('/');
    if (path_start == std::string_view::npos) return {};
    rest.remove_prefix(path_start);
    rest = rest.substr(0, rest.find_first_of("?#"));
    return ascii::to_lower(rest);
}

}  // namespace

std::string decode_attribute_entities(std::string_view text) {
    std::string out(text);
    replace_all(out, "&quot;", "\"");
    replace_all(out, "&#39;", "'");
    replace_all(out, "&#38;", "&");
    // Coming last, this leaves "&amp;quot;" as the text "&quot;" instead of turning it into a
    // quotation mark.
    replace_all(out, "&amp;", "&");
    return out;
}

std::map<std::string, std::string> parse_link_attributes(std::string_view tag) {
    std::map<std::string, std::string> attributes;
    re2::StringPiece input(tag.data(), tag.size());
    std::string name, double_quoted, single_quoted;
    while (RE2::FindAndConsume(&input, attribute_pattern(), &name, &double_quoted, &single_quoted)) {
        // A group that took no part in the match comes back empty, so at most one of the two holds
        // text.
        const std::string& value = !double_quoted.empty() ? double_quoted : single_quoted;
        attributes[ascii::to_lower(name)] = decode_attribute_entities(value);
    }
    return attributes;
}

std::optional<IconCandidate> icon_candidate(std::string_view tag, std::string_view base_url) {
    const auto attributes = parse_link_attributes(tag);
    const auto rel_entry = attributes.find("rel");
    const auto href_entry = attributes.find("href");
    if (rel_entry == attributes.end() || href_entry == attributes.end()) return std::nullopt;
    const std::string rel = ascii::to_lower(rel_entry->second);
    if (rel.find("icon") == std::string::npos) return std::nullopt;

    auto url = resolve_url(base_url, unicode::trim(href_entry->second));
    if (!url || !url->starts_with("https:") || !plain_web_host(*url)) return std::nullopt;

    // The order of these steps matters: a readable size replaces the default, even a larger one,
    // SVG then lifts the score to at least 150, and a mask icon ends at 1 whatever came before. An
    // apple-touch icon of "57x57" scores 57, a plain SVG of "64x64" scores 150 and one of
    // "512x512" keeps 512.
    std::int64_t score = rel.find("apple-touch-icon") != std::string::npos ? kAppleTouchScore : kPlainIconScore;
    if (const auto sizes = attributes.find("sizes"); sizes != attributes.end()) {
        if (const auto size = declared_size(sizes->second)) score = *size;
    }
    if (url_path_lowered(*url).ends_with(".svg")) score = std::max(score, kSvgScore);
    if (rel.find("mask-icon") != std::string::npos) score = kMaskScore;
    return IconCandidate{std::move(*url), score};
}

std::vector<std::string> icon_urls_to_try(std::string_view page, std::string_view base_url) {
    std::vector<IconCandidate> candidates;
    re2::StringPiece input(page.data(), page.size());
    std::string tag;
    while (RE2::FindAndConsume(&input, link_tag_pattern(), &tag)) {
        if (auto candidate = icon_candidate(tag, base_url)) candidates.push_back(std::move(*candidate));
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const IconCandidate& a, const IconCandidate& b) { return a.score > b.score; });

    std::vector<std::string> urls;
    // Runs over the sorted candidates, so a URL named twice keeps the place of its higher score.
    auto add = [&urls](std::string url) {
        if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(std::move(url));
    };
    for (IconCandidate& candidate : candidates) add(std::move(candidate.url));
    for (std::string_view fixed : {"/apple-touch-icon.png", "/favicon.ico"}) {
        if (auto url = resolve_url(base_url, fixed)) add(std::move(*url));
    }
    // The fixed paths were added last, so they are the first to go: with eight distinct candidates
    // neither is tried.
    if (urls.size() > kMaxUrlsPerHost) urls.resize(kMaxUrlsPerHost);
    return urls;
}

}  // namespace quillery::sender_icons
