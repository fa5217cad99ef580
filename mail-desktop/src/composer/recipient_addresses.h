// Address lists as the recipient fields read and write them: typed text split
// into addresses, duplicates dropped, the text form, and the plausibility
// check that colours chips and stops a send.
#pragma once

#include "models/address.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// The text split at every "," and ";" (quotes are not special), each piece
// through parse_mail_address; pieces without an address are skipped.
std::vector<MailAddress> parse_address_list(std::string_view text);

// The first entry of each address text wins, with its name.
std::vector<MailAddress> unique_addresses(std::vector<MailAddress> addresses);

// Each entry as "Name <address>" or the bare address, joined with ", ".
std::string join_addresses(std::span<const MailAddress> addresses);

// One "@" with a non-empty local part, a dotted domain that neither starts
// nor (with the text) ends with "." and has no "..", and no white space,
// double quote, ";", "<" or ">" anywhere.
bool is_plausible_address(std::string_view address);

}  // namespace quillery
