/*
 * Turns one OutgoingBodyInput into the plain and the HTML body of a mail. build_outgoing_bodies
 * obtains each part in both forms, then compose_plain_body and wrap_html_body join them in the
 * same order: body, signature, quotation. Body format, body HTML and signature account may each be
 * absent, and the code then falls back to the typed text or leaves the signature out.
 */
#include "composer/outgoing_body.h"

#include "composer/outgoing_body_links.h"
#include "models/signature.h"
#include "rich/rich_plain_export.h"
#include "rich/rich_text_json.h"
#include "text/html_text.h"
#include "text/plain_text.h"

#include <algorithm>

namespace quillery {

namespace {

// Opens the outer div that wrap_html_body closes last, so signature and quotation inherit this
// font unless they set their own.
constexpr std::string_view kHtmlOpen =
    "<div style=\"font-family:-apple-system,'Helvetica Neue',Helvetica,Arial,sans-serif;font-size:14px;color:#18181b;\">";
// Runs of spaces and tabs show as typed, and a reader copying them gets
// them back (no-break spaces would not).
constexpr std::string_view kBodyOpen = "<div style=\"white-space:pre-wrap;\">";

// The body as typed, with the addresses of its links that its text does not show.
std::string plain_body_text(const OutgoingBodyInput& input) {
    // A missing format and one that yields no marks both lead to the body text unchanged.
    const auto marks = input.body_format ? marks_from_json(*input.body_format) : std::nullopt;
    return marks ? rich_plain_text(input.body_text, *marks) : std::string(input.body_text);
}

}  // namespace

const Account* composer_account(std::span<const Account> accounts, std::string_view account_id) {
    const auto it = std::ranges::find(accounts, account_id, &Account::id);
    // The pointer leads into the caller's accounts and is good only while that storage stays in
    // place.
    return it == accounts.end() ? nullptr : &*it;
}

std::string compose_plain_body(std::string_view body, const std::optional<std::string>& signature,
                               std::string_view quoted) {
    std::string text(body);
    // The space after the dashes belongs to the usual mail signature delimiter, by which readers
    // recognise a signature.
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
    html += kBodyOpen;
    html += body_html;
    html += "</div>";
    // Signature and quotation stay outside the pre-wrap div, where the line breaks of their HTML
    // source would show.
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
        // The plain form of an HTML signature, with its links' addresses.
        if (signature_text && signature.kind != SignatureKind::text)
            signature_text = html_to_text(html_with_link_addresses(*signature_markup));
    }
    const std::string quote = quote_block_html(input.quote);
    // wrap_html_body escapes nothing, so typed text has to become HTML first.
    const std::string body_html = input.body_html ? *input.body_html : text_to_html(input.body_text);
    return {compose_plain_body(plain_body_text(input), signature_text, input.quote.quoted),
            wrap_html_body(body_html, signature_markup, quote)};
}

}  // namespace quillery
