/*
 * Converts between typed recipient text and address lists, and checks the shape of an address.
 * parse_address_list splits and parses, unique_addresses drops repeats without changing the order,
 * and join_addresses writes the text form. is_plausible_address stands apart: parsing does not
 * call it, so implausible entries can be in a list.
 */
#include "composer/recipient_addresses.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <algorithm>

namespace quillery {

namespace {

// Decodes whole characters, so white space of several bytes is tested as one character.
bool has_forbidden_character(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        if (unicode::is_white_space(c.value) || c.value == '"' || c.value == ';' || c.value == '<' || c.value == '>')
            return true;
        at += c.size;
    }
    return false;
}

}  // namespace

std::vector<MailAddress> parse_address_list(std::string_view text) {
    std::vector<MailAddress> addresses;
    while (true) {
        const std::size_t cut = text.find_first_of(",;");
        if (auto address = parse_mail_address(text.substr(0, cut))) addresses.push_back(std::move(*address));
        if (cut == std::string_view::npos) return addresses;
        text.remove_prefix(cut + 1);
    }
}

std::vector<MailAddress> unique_addresses(std::vector<MailAddress> addresses) {
    std::vector<MailAddress> kept;
    // Address texts are compared exactly, letter case included.
    for (MailAddress& address : addresses)
        if (std::ranges::find(kept, address.address, &MailAddress::address) == kept.end()) kept.push_back(std::move(address));
    return kept;
}

std::string join_addresses(std::span<const MailAddress> addresses) {
    std::string text;
    for (const MailAddress& address : addresses) {
        if (!text.empty()) text += ", ";
        text += format_mail_address(address);
    }
    return text;
}

bool is_plausible_address(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = address.substr(at + 1);
    if (domain.find('@') != std::string_view::npos || domain.find('.') == std::string_view::npos) return false;
    if (domain.starts_with('.') || address.ends_with('.') || domain.find("..") != std::string_view::npos) return false;
    return !has_forbidden_character(address);
}

}  // namespace quillery
