#include "composer/outgoing_body.h"

#include "models/signature.h"
#include "text/plain_text.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::string_view kHtmlOpen =
    "<div style=\"font-family:-apple-system,'Helvetica Neue',Helvetica,Arial,sans-serif;font-size:14px;color:#18181b;\">";

}  // namespace

const Account* composer_account(std::span<const Account> accounts, std::string_view account_id) {
    const auto it = std::ranges::find(accounts, account_id, &Account::id);
    return it == accounts.end() ? nullptr : &*it;
}

std::string compose_plain_body(std::string_view body, const std::optional<std::string>& signature,
                               std::string_view quoted) {
    std::string text(body);
    if (signature) text += "\n\n-- \n" + *signature;
    if (!quoted.empty()) {
        text += "\n\n";
        text += quoted;
    }
    return text;
}

std::string wrap_html_body(std::string_view body_html, const std::optional<std::string>& signature_html,
                           std::string_view quote_block) {
    std::string html(kHtmlOpen);
    html += body_html;
    if (signature_html) html += "<br><br>" + *signature_html;
    html += quote_block;
    html += "</div>";
    return html;
}

OutgoingBodies build_outgoing_bodies(const OutgoingBodyInput& input) {
    std::optional<std::string> signature_text, signature_markup;
    if (input.signature_account) {
        const AccountSignature signature = account_signature(*input.signature_account);
        signature_text = signature_plain_text(signature);
        signature_markup = signature_html(signature);
    }
    const std::string quote = quote_block_html(input.quote);
    const std::string body_html = input.body_html ? *input.body_html : text_to_html(input.body_text);
    return {compose_plain_body(input.body_text, signature_text, input.quote.quoted),
            wrap_html_body(body_html, signature_markup, quote)};
}

}  // namespace quillery
