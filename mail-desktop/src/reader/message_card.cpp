/*
 * Builds the card of the open message from top to bottom: header, summary panel, attachment list,
 * a one-pixel rule, banner and body. render_message_card asks for the body first, because that
 * answer also decides whether the banner appears, and then adds the children in display order. The
 * text helpers feed both the visible rows and the string for a screen reader, so the two agree on
 * subject, sender and recipients. The header code only reads the shell and the reader, while the
 * panel, list, banner and body functions receive them as mutable.
 */
#include "reader/message_card.h"

#include "i18n/qt_text.h"
#include "reader/reader_state.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "i18n/date_labels.h"
#include "models/provider.h"
#include "qui/div.h"
#include "qui/text.h"
#include "reader/attachment_list.h"
#include "reader/body_area.h"
#include "reader/reader_widgets.h"
#include "reader/summary_panel.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/page_blocks.h"
#include "ui/tooltip.h"

#include <algorithm>

namespace quillery {

namespace {

// The comma goes in only once there is text before it: Anna and Bo give "Anna, Bo", a single name
// stands alone, and an empty list gives an empty string.
std::string names_of(const std::vector<MailAddress>& list) {
    std::string out;
    for (const MailAddress& address : list) out += (out.empty() ? "" : ", ") + address_display_name(address);
    return out;
}

qui::Div sender_row(const Shell& shell, const ReaderPaneState& reader, const MailMessage& message) {
    const Theme& theme = current_theme();
    const std::string name = sender_display_text(message);
    const auto domain = icon_domain_for_address(message_sender(message).address);
    qui::Div name_row = qui::div()
                            .flex()
                            .flex_row()
                            .items_baseline()
                            .gap(6)
                            .min_w(0)
                            .overflow_hidden()
                            .child(qui::text(q(name)).text_size(14).font_weight(480).text_color(theme.text).flex_shrink_0());
    // The address joins the name only when the two differ, so a sender shown by the address itself
    // is not printed twice. The name may not shrink and the address may, so a narrow pane cuts the
    // address first.
    if (name != message.fromAddress)
        std::move(name_row).child(qui::text(q(message.fromAddress)).text_size(13).text_color(theme.text_muted).min_w(0).truncate());
    qui::Div middle = qui::div().flex().flex_col().flex_1().min_w(0).gap(2).child(std::move(name_row));
    // The row is left out when there are no recipients. A long list is cut to the width of the
    // row, and the tooltip carries the whole text.
    if (const std::string recipients = recipients_text(message); !recipients.empty())
        std::move(middle).child(qui::div()
                                    .id("reader-recipients")
                                    .text_size(13)
                                    .text_color(theme.text_muted)
                                    .truncate()
                                    .tooltip(tooltip_for(q(recipients)))
                                    .child(qui::text(q(recipients)).truncate()));

    qui::Div date_line = qui::div().flex().flex_row().items_center().gap(6);
    // The loading id can belong to another message than the one drawn here, so it is compared
    // before the spinner is shown beside the date.
    if (reader.body_loading_id == message.id) std::move(date_line).child(reader_spinner(11, theme.text_muted));
    std::move(date_line).child(qui::text(q(reader_date_label(message.date))).text_size(13).text_color(theme.text_secondary));
    qui::Div date = qui::div()
                        .id("reader-date")
                        .flex()
                        .flex_col()
                        .items_end()
                        .gap(3)
                        .flex_shrink_0()
                        .ml(4)
                        .tooltip(tooltip_for(q(full_date_time_label(message.date))))
                        .child(std::move(date_line));
    const std::vector<Account>& accounts = shell.snapshot().accounts;
    const auto account =
        std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == message.accountId; });
    // An account that is not in the snapshot leaves the date without a badge; the iterator may be
    // read only after this check.
    if (account != accounts.end())
        std::move(date).child(account_badge(q(account->displayName), account_color(accounts, message.accountId)));
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(12)
        .child(avatar(domain ? std::optional<std::string_view>(*domain) : std::nullopt, name, std::nullopt, 36))
        .child(std::move(middle))
        .child(std::move(date));
}

// What a screen reader reads for the header: subject, sender, recipients and
// date, without the avatar's initials and the account badge.
std::string header_read_out(const MailMessage& message, const std::string& subject) {
    // For the subject Hello, sender Anna and recipient Bo this gives "Hello, Anna", then the
    // address in angle brackets if it differs from the name, then ", A: Bo" and the date label.
    std::string out = subject + ", " + sender_display_text(message);
    // The same condition as in sender_row, so the address is read out exactly when it is shown.
    if (sender_display_text(message) != message.fromAddress) out += " <" + message.fromAddress + ">";
    if (const std::string recipients = recipients_text(message); !recipients.empty()) out += ", " + recipients;
    return out + ", " + reader_date_label(message.date);
}

// A subject of nothing but white space counts as missing too. The header and the name of the body
// container both take the subject from here, so they cannot differ.
std::string shown_subject(const MailMessage& message) {
    return unicode::is_blank(message.subject) ? tr("(nessun oggetto)") : message.subject;
}

qui::Div header(const Shell& shell, const ReaderPaneState& reader, const MailMessage& message,
                qui::AnyElement label_chips) {
    const Theme& theme = current_theme();
    const std::string subject = shown_subject(message);
    qui::Div column = qui::div()
                          .id("reader-header")
                          .role(qui::AccessibleRole::StaticText)
                          .accessible_name(q(header_read_out(message, subject)))
                          .flex()
                          .flex_col()
                          .flex_shrink_0()
                          .gap(16)
                          .pt(24)
                          .pr(24)
                          .pl(24)
                          .pb(16)
                          .child(qui::text(q(subject))
                                     .text_size(21)
                                     .font_weight(560)
                                     .line_height(qui::LineHeight::px(27))
                                     .text_color(theme.text));
    // The column puts a gap of 16 between its children; the margin of -12 leaves 16 - 12 = 4
    // between the subject and its chips. Without chips no empty child is added, which would bring
    // a gap of its own.
    if (label_chips) std::move(column).child(qui::div().mt(-12).child(std::move(label_chips)));
    return std::move(column).child(sender_row(shell, reader, message));
}

}  // namespace

// The separator depends on text already being there: To with Anna and Cc with Bo give "A: Anna  ·
// Cc: Bo", while a message with only the Cc gives "Cc: Bo" with no leading separator.
std::string recipients_text(const MailMessage& message) {
    std::string text;
    if (!message.toList.empty()) text = tr_args("A: %@", {names_of(message.toList)});
    if (!message.ccList.empty()) text += (text.empty() ? "" : "  ·  ") + tr_args("Cc: %@", {names_of(message.ccList)});
    return text;
}

std::string sender_display_text(const MailMessage& message) { return address_display_name(message_sender(message)); }

qui::AnyElement render_message_card(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                    qui::AnyElement label_chips, qui::Window& window) {
    const Theme& theme = current_theme();
    BodyArea body = render_body_area(shell, reader, message, window);
    // The card fills the height it is given and min_h(0) lets it become smaller than its content,
    // so a long mail scrolls in the body container instead of stretching the card.
    qui::Div card_element = card(0, 16)
                                .id("message-card")
                                .flex()
                                .flex_col()
                                .flex_1()
                                .min_h(0)
                                .overflow_hidden()
                                .child(header(shell, reader, message, std::move(label_chips)));
    // An empty element tests as false, so a message without a summary panel, or without an
    // attachment list below, gets no child for it.
    if (qui::AnyElement panel = render_summary_panel(shell, reader, message, window)) std::move(card_element).child(std::move(panel));
    if (qui::AnyElement list = render_attachment_list(shell, reader, message, window)) std::move(card_element).child(std::move(list));
    std::move(card_element).child(qui::div().w_full().h(1).flex_shrink_0().bg(theme.border));
    // The banner is a sibling of the body container, not part of it, so it stays in place while
    // the mail scrolls.
    if (body.banner) std::move(card_element).child(remote_images_banner(shell, reader));
    return qui::into_element(
        std::move(card_element).child(body_container(message, q(shown_subject(message)), std::move(body.element))));
}

}  // namespace quillery
