// The one-time code of a message: candidates from two patterns, rejected
// when they are part of amounts, dates, addresses or identifiers, scored by
// the code words near them, in the lines above and in the subject, and
// lowered by words of commerce.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "access/access_input.h"

namespace quillery {

struct AccessCode {
    std::string code;          // ASCII digits, or the letter-and-digit code itself
    std::string matched_text;  // as written, with its blank, hyphen or dash

    bool operator==(const AccessCode&) const = default;
};

std::optional<AccessCode> find_access_code(const AccessInput& input);

}  // namespace quillery
