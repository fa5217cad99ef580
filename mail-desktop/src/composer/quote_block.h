// The HTML form of the quotation or forward header that follows the body and
// signature of a sent answer or forward.
#pragma once

#include "models/message.h"

#include <string>
#include <string_view>

namespace quillery {

// The composer values the block reads.
struct QuoteBlockInput {
    const MailMessage* original = nullptr;  // none when the message is gone
    std::string_view quoted;                // the plain quotation made at opening
    bool forward = false;
    std::string language;
};

// Empty without an original message or without a quotation.
std::string quote_block_html(const QuoteBlockInput& input);

// The stretch between the first body tag and the last closing one, or the
// whole text when it has no body tag; any letter case.
std::string_view body_inner_html(std::string_view html);

}  // namespace quillery
