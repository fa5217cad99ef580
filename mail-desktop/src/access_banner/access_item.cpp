/*
 * Builds an access item from a scanned message, keeps the list of recent ones, and holds the rules
 * for showing a code and for opening a link. The functions share no state: the caller owns the
 * list and passes it in. The link check judges the text of the link alone.
 */
#include "access_banner/access_item.h"

#include "core/ascii.h"
#include "core/unicode.h"

#include <algorithm>

namespace quillery {

AccessItem new_access_item(const MailMessage& message, AccessMatch match, UtcTime found_at) {
    AccessItem item;
    item.message_id = message.id;
    const std::string_view name = message.fromName ? unicode::trim(*message.fromName) : std::string_view();
    item.sender_text = name.empty() ? message.fromAddress : std::string(name);
    // An address without an "@" leaves the domain unset.
    if (const auto at = message.fromAddress.rfind('@'); at != std::string::npos)
        item.sender_domain = unicode::to_lower(std::string_view(message.fromAddress).substr(at + 1));
    item.match = std::move(match);
    item.found_at = found_at;
    return item;
}

void push_recent_access_item(std::vector<AccessItem>& recent, const AccessItem& item) {
    // Removing the old entry before the insert keeps one entry per message, and a message scanned
    // again moves to the front.
    std::erase_if(recent, [&](const AccessItem& kept) { return kept.message_id == item.message_id; });
    recent.insert(recent.begin(), item);
    if (recent.size() > kRecentAccessItems) recent.resize(kRecentAccessItems);
}

std::string grouped_access_code(const std::string& code) {
    const bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (code.size() < 6 || !digits) return code;
    // Integer division makes the first half the shorter: 1234567 becomes 123 4567.
    const std::size_t half = code.size() / 2;
    return code.substr(0, half) + " " + code.substr(half);
}

bool is_openable_access_link(const std::string& link) {
    constexpr std::string_view scheme = "https://";
    if (link.size() <= scheme.size() || ascii::to_lower(link.substr(0, scheme.size())) != scheme) return false;
    const std::string_view rest = std::string_view(link).substr(scheme.size());
    // The authority ends before the path, so an "@" further on does not count. From user@host:443
    // the host is "host"; user@:443 has none and is refused.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    const std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    const std::string_view host = host_port.substr(0, host_port.find(':'));
    if (host.empty()) return false;
    // No white space or control characters: the opener gets exactly one URL.
    return std::none_of(link.begin(), link.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

}  // namespace quillery
