/*
 * Builds the HTML that introduces and holds the original message in a reply or forward.
 * quote_block_html writes a translated header with date and sender, then the content from
 * inner_content, which cuts an HTML document down with body_inner_html or converts the plain text.
 * A reply puts the content in a blockquote; a forward leaves it bare after the header lines.
 */
#include "composer/quote_block.h"

#include "composer/quote_date.h"
#include "composer/reply_preparation.h"
#include "composer/safe_quoted_html.h"
#include "core/ascii.h"
#include "i18n/translator.h"
#include "text/plain_text.h"

namespace quillery {

namespace {

constexpr std::string_view kHeaderOpen = "<br><br><div style=\"color:#5f5f69;font-size:13px;\">";
// Starts by closing the div of kHeaderOpen; the forward branch closes that div itself.
constexpr std::string_view kQuoteOpen =
    "</div><blockquote style=\"margin:6px 0 0 4px;border-left:2px solid #d4d4d8;padding-left:12px;\">";

std::string inner_content(const MailMessage& original) {
    if (!original.htmlBody) return text_to_html(message_body_text(original));
    return safe_quoted_html(body_inner_html(*original.htmlBody));
}

}  // namespace

std::string_view body_inner_html(std::string_view html) {
    // ASCII lowering keeps the length, so offsets found in the copy fit html. The result must view
    // html, because the copy dies on return.
    const std::string lowered = ascii::to_lower(html);
    const std::size_t tag = lowered.find("<body");
    if (tag == std::string::npos) return html;
    const std::size_t close = lowered.find('>', tag);
    if (close == std::string::npos) return html;
    const std::size_t start = close + 1;
    const std::size_t end = lowered.rfind("</body>");
    // A closing tag that is missing or lies before the opening one is ignored and the rest is
    // taken. With a 16-byte body tag at 0 and the text Hi, start is 16 and end 18.
    return html.substr(start, end != std::string::npos && end >= start ? end - start : std::string_view::npos);
}

std::string quote_block_html(const QuoteBlockInput& input) {
    if (!input.original || input.quoted.empty()) return {};
    const MailMessage& original = *input.original;
    const std::string date = quote_date_text(original.date, input.language);
    // Sender and subject come from the message as text, so both are escaped before they enter
    // markup.
    const std::string sender = escape_html(sender_text(original));
    const std::string content = inner_content(original);
    if (input.forward) {
        const std::string header = tr("---------- Messaggio inoltrato ----------") + "<br>" + tr_args("Da: %@", {sender}) +
                                   "<br>" + tr_args("Data: %@", {date}) + "<br>" +
                                   tr_args("Oggetto: %@", {escape_html(original.subject)});
        return std::string(kHeaderOpen) + header + "<br><br></div>" + content;
    }
    return std::string(kHeaderOpen) + tr_args("Il giorno %@ %@ ha scritto:", {date, sender}) + std::string(kQuoteOpen) +
           content + "</blockquote>";
}

}  // namespace quillery
