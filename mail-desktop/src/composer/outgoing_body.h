// The two bodies a mail leaves with: what the user wrote, then the account's
// signature, then the quotation or forward block, once as plain text and once
// as HTML.
#pragma once

#include "composer/quote_block.h"
#include "models/account.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillery {

struct OutgoingBodies {
    std::string plain;
    std::string html;

    std::uint64_t bytes() const { return plain.size() + html.size(); }
};

struct OutgoingBodyInput {
    std::string_view body_text;
    // The body's runs as the composer stores them; their links' addresses
    // go into the plain text.
    std::optional<std::string> body_format;
    // The editor's own HTML; none when the body holds no formatting, link or list.
    std::optional<std::string> body_html;
    // The sending account; none when it is gone or the signature is left out.
    const Account* signature_account = nullptr;
    QuoteBlockInput quote;
};

// The entry of the list whose id is exactly `account_id`.
const Account* composer_account(std::span<const Account> accounts, std::string_view account_id);

// The body as typed, then "\n\n-- \n" and the signature when there is one
// (even an empty one), then "\n\n" and the quotation when it is not empty.
std::string compose_plain_body(std::string_view body, const std::optional<std::string>& signature,
                               std::string_view quoted);

// One styled div around the body, the signature after "<br><br>" when there
// is one (even an empty one), and the quote block. The body sits in a div of
// its own that keeps its runs of spaces and tabs as typed.
std::string wrap_html_body(std::string_view body_html, const std::optional<std::string>& signature_html,
                           std::string_view quote_block);

OutgoingBodies build_outgoing_bodies(const OutgoingBodyInput& input);

}  // namespace quillery
