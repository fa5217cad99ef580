/*
 * Turns mail domains into host names strict enough to serve as file names and in web addresses.
 * normalize_icon_domain tidies the text and then lets is_valid_icon_domain refuse what is still
 * wrong; parent domains and file paths are meant to be derived from its result.
 */
#include "sender_icons/icon_domain.h"

#include <array>

#include "core/unicode.h"

namespace quillery::sender_icons {
namespace {

constexpr std::array<std::string_view, 5> kReservedNames = {"invalid", "test", "example", "localhost", "local"};

bool is_label_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool is_valid_label(std::string_view label) {
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
        if (!is_label_character(c)) return false;
    }
    return true;
}

bool ends_with_reserved_name(std::string_view domain) {
    for (std::string_view name : kReservedNames) {
        // The dot must stand right before the name: "a.test" is reserved, "a.latest" is not. The
        // size check comes first and keeps the index in range. The match is case-sensitive, so it
        // relies on lower-cased text.
        if (domain.size() > name.size() && domain.ends_with(name) && domain[domain.size() - name.size() - 1] == '.')
            return true;
    }
    return false;
}

}  // namespace

bool is_valid_icon_domain(std::string_view domain) {
    if (domain.size() > 253) return false;
    if (ends_with_reserved_name(domain)) return false;
    if (domain.find('.') == std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = domain.find('.', start);
        // For the last label the count is npos, which makes substr take the rest. Two dots in a
        // row give an empty label, which fails.
        const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!is_valid_label(label)) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

std::optional<std::string> normalize_icon_domain(std::string_view text) {
    std::string_view trimmed = unicode::trim(text);
    while (trimmed.ends_with('.')) trimmed.remove_suffix(1);
    std::string lowered = unicode::to_lower(trimmed);
    if (!is_valid_icon_domain(lowered)) return std::nullopt;
    return lowered;
}

std::vector<std::string> parent_icon_domains(std::string_view domain) {
    std::vector<std::string> parents;
    for (std::size_t dot = domain.find('.'); dot != std::string_view::npos; dot = domain.find('.', dot + 1)) {
        const std::string_view rest = domain.substr(dot + 1);
        // Stops before a bare top-level name: "a.b.com" gives "b.com" but not "com".
        if (rest.find('.') == std::string_view::npos) break;
        parents.emplace_back(rest);
    }
    return parents;
}

std::filesystem::path icon_file_path(const std::filesystem::path& folder, std::string_view domain) {
    std::string name;
    name.reserve(domain.size() + 4);
    // A valid domain passes unchanged; for other text the replacement keeps path separators out of
    // the file name.
    for (char c : domain) name += (is_label_character(c) || c == '.') ? c : '_';
    return folder / (name + ".png");
}

}  // namespace quillery::sender_icons
