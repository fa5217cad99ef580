/*
 * Reads a release name into an UpdateVersion and orders two of them. Reading has two stages: the
 * text is loosened first (trimmed, its leading "v" dropped, its core padded to three parts), then
 * the whole result must pass the strict grammar, so a malformed suffix is refused rather than
 * repaired. Ordering goes from major down to build and stops at the first difference. Pre-release
 * and build parts stay text, which lets their numbers have any length.
 */
#include "updates/update_version.h"

#include "core/unicode.h"

#include <algorithm>
#include <charconv>

namespace quillery {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The emptiness test is needed because all_of is true for an empty text.
bool all_digits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_digit); }

bool is_identifier(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Empty parts are kept: "1..2" gives three parts, and an empty text gives one empty part, so
// callers can refuse them. The parts are views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<std::uint64_t> core_number(std::string_view part) {
    // A lone "0" passes, "01" does not.
    if (!all_digits(part) || (part.size() > 1 && part.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A number above 64 bits, such as 18446744073709551616, makes the version invalid instead of
    // wrapping round.
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> identifiers(std::string_view text, bool pre_release) {
    std::vector<std::string> list;
    for (std::string_view part : split(text, '.')) {
        if (!is_identifier(part)) return std::nullopt;
        // Leading zeros are barred only from pre-release numbers: "-rc.01" fails, "+001" is kept,
        // and "01a" passes in both because it is not all digits.
        if (pre_release && all_digits(part) && part.size() > 1 && part.front() == '0') return std::nullopt;
        list.emplace_back(part);
    }
    return list;
}

// The strict grammar over "X.Y.Z[-pre][+build]".
std::optional<UpdateVersion> parse_strict(std::string_view text) {
    // The plus is cut off before the dash is looked for, since build metadata may hold dashes:
    // "1.0.0+a-b" has no pre-release.
    const std::size_t plus = text.find('+');
    std::string_view build = plus == std::string_view::npos ? std::string_view() : text.substr(plus + 1);
    std::string_view head = text.substr(0, plus);
    const std::size_t dash = head.find('-');
    std::string_view pre = dash == std::string_view::npos ? std::string_view() : head.substr(dash + 1);
    const std::vector<std::string_view> core = split(head.substr(0, dash), '.');
    if (core.size() != 3) return std::nullopt;
    UpdateVersion version;
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto number = core_number(core[i]);
        if (!number) return std::nullopt;
        *numbers[i] = *number;
    }
    // The dash itself is tested, not an empty pre: "1.0.0-" must reach identifiers() and fail
    // there on its empty part.
    if (dash != std::string_view::npos) {
        auto list = identifiers(pre, true);
        if (!list) return std::nullopt;
        version.pre_release = std::move(*list);
    }
    if (plus != std::string_view::npos) {
        auto list = identifiers(build, false);
        if (!list) return std::nullopt;
        version.build = std::move(*list);
    }
    return version;
}

// Decimal texts of any length by value: without leading zeros the longer is
// greater, equal lengths compare by their digits.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
    // For a text of zeros the search gives npos; min turns that into the size, so substr returns
    // an empty text instead of throwing, and "000" equals "0".
    const std::string_view da = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view db = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    if (da.size() != db.size()) return da.size() <=> db.size();
    return da.compare(db) <=> 0;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b, bool leading_zeros_count) {
    const bool na = all_digits(a);
    const bool nb = all_digits(b);
    if (na && nb) {
        if (auto by_value = compare_numeric(a, b); by_value != 0) return by_value;
        // In build metadata "01" ranks above "1", the same value with more digits.
        return leading_zeros_count ? a.size() <=> b.size() : std::strong_ordering::equal;
    }
    // A number ranks below a name, so "1" comes before "alpha".
    if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                   bool leading_zeros_count) {
    const std::size_t shared = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (auto order = compare_identifier(a[i], b[i], leading_zeros_count); order != 0) return order;
    }
    // With the shared parts equal the longer list is greater: "alpha" comes before "alpha.1", and
    // an empty list before any other.
    return a.size() <=> b.size();
}

}  // namespace

std::optional<UpdateVersion> parse_update_version(std::string_view text) {
    text = unicode::trim(text);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    // The core ends at the first sign, and padding goes in before it: "1.2-rc.1" becomes
    // "1.2.0-rc.1".
    const std::size_t sign = text.find_first_of("-+");
    const std::string_view core = text.substr(0, sign);
    const std::string_view suffix = sign == std::string_view::npos ? std::string_view() : text.substr(sign);
    std::string padded(core);
    for (std::size_t parts = split(core, '.').size(); parts < 3; ++parts) padded += ".0";
    padded += suffix;
    return parse_strict(padded);
}

std::strong_ordering compare_update_versions(const UpdateVersion& a, const UpdateVersion& b) {
    if (auto order = a.major <=> b.major; order != 0) return order;
    if (auto order = a.minor <=> b.minor; order != 0) return order;
    if (auto order = a.patch <=> b.patch; order != 0) return order;
    // This must precede compare_lists, which would put the empty list first and so rank 1.0.0
    // below 1.0.0-rc.
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    if (auto order = compare_lists(a.pre_release, b.pre_release, false); order != 0) return order;
    return compare_lists(a.build, b.build, true);
}

}  // namespace quillery
