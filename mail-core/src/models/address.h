// A name and a mail address, the element of the recipient lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "models/json_form.h"

namespace quillery {

struct MailAddress {
    std::optional<std::string> name;
    std::string address;

    bool operator==(const MailAddress&) const = default;
};

// The name kept only when present and not empty (not trimmed); the address
// lower-cased, not trimmed. Every address made here goes through it.
MailAddress make_mail_address(std::optional<std::string> name, std::string_view address);

// One typed or header mailbox: "Name <a@b>" or a bare "a@b"; none when the
// text holds no usable address. Callers split address lists at "," and ";".
std::optional<MailAddress> parse_mail_address(std::string_view text);

// The name when not empty, else the first non-empty piece of the address cut
// at "@", else the whole address.
std::string address_display_name(const MailAddress& address);

// "Name <address>" when the name is not empty, else the address alone.
std::string format_mail_address(const MailAddress& address);

Json to_json(const MailAddress& address);
template <>
Result<MailAddress> from_json<MailAddress>(const Json& value);
template <>
Result<MailAddress> from_json_text<MailAddress>(std::string_view text);

}  // namespace quillery
