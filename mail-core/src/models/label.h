// A user label; the row of table `label`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "models/json_form.h"

namespace quillery {

struct MailLabel {
    std::string id;
    std::string name;
    std::string colorHex;  // "#4C6FFF"
    std::string description;
    // The initialiser matters: without it a default-constructed label would hold an indeterminate
    // number.
    std::int64_t sortOrder = 0;

    // Compares all five members, so two labels sharing an id but differing in colour are unequal.
    bool operator==(const MailLabel&) const = default;
};

Json to_json(const MailLabel& label);
template <>
Result<MailLabel> from_json<MailLabel>(const Json& value);
template <>
Result<MailLabel> from_json_text<MailLabel>(std::string_view text);

}  // namespace quillery
