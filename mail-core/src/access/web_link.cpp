/*
 * Reads the host a browser would open from an http or https link, or gives none when the text and
 * the opened address could differ. The scheme is matched first, then the whole link is scanned for
 * ambiguous characters, and only then is the authority cut down to the host. Each cut is a view
 * into the caller's text; only the lower-cased result is a new string.
 */
#include "access/web_link.h"

#include "core/unicode.h"
#include "core/utf8.h"

namespace quillery {
namespace {

// Only the text is folded, so the prefix must be given in lower case.
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Browsers drop or rewrite these, so the text would not show what opens.
bool has_ambiguous_characters(std::string_view url) {
    for (std::size_t i = 0; i < url.size();) {
        auto ch = utf8_char_at(url, i);
        if (ch.value < 0x20 || ch.value == 0x7F || ch.value == U'\\' || unicode::is_white_space(ch.value)) {
            return true;
        }
        // An ill-formed byte has size 1, so the scan moves on.
        i += ch.size;
    }
    return false;
}

bool is_host_character(char c) {
    static constexpr std::string_view kForbidden = "%<>[]^|\"'`{}";
    return kForbidden.find(c) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> web_link_host(std::string_view url) {
    std::size_t scheme_end = 0;
    if (starts_with_ascii_ci(url, "https://")) {
        scheme_end = 8;
    } else if (starts_with_ascii_ci(url, "http://")) {
        scheme_end = 7;
    } else {
        return std::nullopt;
    }
    if (has_ambiguous_characters(url)) {
        return std::nullopt;
    }
    std::string_view authority = url.substr(scheme_end);
    // With no path, query or fragment, find_first_of gives npos and the rest of the link is kept.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority.substr(0, authority.find(':'));
    // The host is shorter than the authority only when a colon was found. An empty port, as in
    // "example.com:", passes the digit check.
    if (host.size() < authority.size()) {
        std::string_view port = authority.substr(host.size() + 1);
        for (char c : port) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
        }
    }
    for (char c : host) {
        if (!is_host_character(c)) {
            return std::nullopt;
        }
    }
    while (host.starts_with("www.")) {
        host.remove_prefix(4);
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return unicode::to_lower(host);
}

}  // namespace quillery
