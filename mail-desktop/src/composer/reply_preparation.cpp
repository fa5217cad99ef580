/*
 * Derives the starting values of an answer or a forward from the original message and hands them
 * back in a ReplySetup. Both entry points settle the account first. For an answer the order
 * matters: the account yields the user's own address, that address decides who goes in To, and the
 * To list in turn decides who is left out of Cc. Nothing is remembered between calls.
 */
#include "composer/reply_preparation.h"

#include "composer/quote_date.h"
#include "composer/recipient_addresses.h"
#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "i18n/translator.h"
#include "text/plain_text.h"
#include "text/quoted_reply.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace quillery {

namespace {

// Compared with a subject that was lowered first, so an entry written with capitals would never
// match.
constexpr std::array<std::string_view, 6> kReplyPrefixes{"re:", "r:", "aw:", "sv:", "antw:", "回复:"};
constexpr std::array<std::string_view, 8> kForwardPrefixes{"fwd:", "fw:", "i:", "wg:", "tr:", "rv:", "enc:", "转发:"};

// Steps by whole UTF-8 characters, so a multi-byte character is tested as one code point and not
// byte by byte.
bool has_white_space(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        if (unicode::is_white_space(c.value)) return true;
        at += c.size;
    }
    return false;
}

// The pointer leads into the caller's span and is valid only while those accounts stay in place;
// null means that no id matches.
const Account* find_account(std::span<const Account> accounts, std::string_view id) {
    const auto it = std::ranges::find(accounts, id, &Account::id);
    return it == accounts.end() ? nullptr : &*it;
}

// The message's account when the composer knows it, else the one chosen before.
std::string reply_account(const ComposerReplyContext& context, const MailMessage& message) {
    return find_account(context.accounts, message.accountId) ? message.accountId : context.account_id;
}

// The body passes through strip_quoted_reply before it is cited. Blank lines get the marker too: a
// body of "a", an empty line and "b" becomes the heading followed by "> a", "> " and "> b", with
// no line feed at the end.
std::string quotation(const ComposerReplyContext& context, const MailMessage& message) {
    const std::string text = strip_quoted_reply(message_body_text(message), std::nullopt);
    std::string quoted = tr_args("Il giorno %@ %@ ha scritto:",
                                 {quote_date_text(message.date, context.language), sender_text(message)});
    for (const std::string_view line : split_at_line_feeds(text)) {
        quoted += "\n> ";
        quoted += line;
    }
    return quoted;
}

// The references hold at most two ids, the one from the thread key and then the answered message.
// Key a@x with Message-ID b@x gives both in that order; when the two are equal the id is listed
// once. A key that does not normalize adds nothing.
ReplyThreading reply_threading(const MailMessage& message) {
    ReplyThreading threading;
    threading.in_reply_to = message.messageId ? normalize_message_id(*message.messageId) : std::nullopt;
    if (auto root = normalize_message_id(message.threadKey)) threading.references.push_back(std::move(*root));
    if (threading.in_reply_to && (threading.references.empty() || threading.references.front() != *threading.in_reply_to))
        threading.references.push_back(*threading.in_reply_to);
    return threading;
}

// Goes through the original To entries first, then Cc. The addresses of all the user's accounts
// are left out, not just the answering one, and so is everyone already in `to`.
std::vector<MailAddress> reply_cc(const MailMessage& message, std::span<const Account> accounts, std::string_view own,
                                  std::span<const MailAddress> to) {
    std::unordered_set<std::string> own_set;
    for (const Account& account : accounts) own_set.insert(ascii::to_lower(account.email));
    std::vector<MailAddress> cc;
    const auto keep = [&](const MailAddress& entry) {
        if (own_set.contains(entry.address) || entry.address == own) return;
        if (std::ranges::any_of(to, [&](const MailAddress& t) { return t.address == entry.address; })) return;
        cc.push_back(entry);
    };
    std::ranges::for_each(message.toList, keep);
    std::ranges::for_each(message.ccList, keep);
    return cc;
}

}  // namespace

// The prefix is looked for in a trimmed, lowered copy, but the subject itself is returned
// untouched. With "Re: ", the subject "AW: Plan" stays as it is, while "Fwd: Plan" becomes "Re:
// Fwd: Plan", because only the reply list is searched. The list is chosen by an exact match with
// "Re: "; any other prefix selects the forward list.
std::string prefix_subject(std::string_view prefix, std::string_view subject) {
    const std::string lowered = ascii::to_lower(unicode::trim_start(subject));
    const auto matches = [&](std::string_view entry) { return lowered.starts_with(entry); };
    const bool prefixed = prefix == "Re: " ? std::ranges::any_of(kReplyPrefixes, matches)
                                           : std::ranges::any_of(kForwardPrefixes, matches);
    return prefixed ? std::string(subject) : std::string(prefix) + std::string(subject);
}

std::optional<std::string> normalize_message_id(std::string_view text) {
    text = unicode::trim(text);
    if (text.empty() || text.starts_with("subject:") || text.find('@') == std::string_view::npos) return std::nullopt;
    // Two ids separated by a blank are refused here; two written back to back are caught below by
    // the brackets left between them.
    if (has_white_space(text)) return std::nullopt;
    while (text.starts_with('<')) text.remove_prefix(1);
    while (text.ends_with('>')) text.remove_suffix(1);
    if (text.empty() || text.find_first_of("<>") != std::string_view::npos) return std::nullopt;
    return "<" + std::string(text) + ">";
}

std::string sender_text(const MailMessage& message) { return format_mail_address(message_sender(message)); }

ReplySetup prepare_reply(const ComposerReplyContext& context, const MailMessage& message, bool answer_all,
                         bool keep_recipients) {
    ReplySetup setup;
    setup.account_id = reply_account(context, message);
    const Account* account = find_account(context.accounts, setup.account_id);
    // Stays empty for an unknown account, so any message with a From address then counts as
    // someone else's.
    const std::string own = account ? ascii::to_lower(account->email) : std::string();
    if (!keep_recipients) {
        const MailAddress sender = message_sender(message);
        // A message sent from this account is answered to its original recipients; otherwise the
        // reply would come back to the user.
        const std::vector<MailAddress> to =
            ascii::to_lower(message.fromAddress) != own ? std::vector<MailAddress>{sender} : message.toList;
        setup.to = join_addresses(to);
        // Set for an answer to all even when nobody is left for Cc; a plain answer leaves the
        // field unset.
        if (answer_all) setup.cc = join_addresses(reply_cc(message, context.accounts, own, to));
        setup.subject = prefix_subject("Re: ", message.subject);
    }
    // Threading and quotation also apply when the recipients are kept.
    setup.threading = reply_threading(message);
    if (context.quote_original) setup.quoted = quotation(context, message);
    return setup;
}

// Leaves To, Cc and threading unset and does not consult quote_original: the forward block is
// built in any case and marked to be shown.
ReplySetup prepare_forward(const ComposerReplyContext& context, const MailMessage& message) {
    ReplySetup setup;
    setup.account_id = reply_account(context, message);
    setup.subject = prefix_subject("Fwd: ", message.subject);
    std::vector<std::string> lines{tr("---------- Messaggio inoltrato ----------"),
                                   tr_args("Da: %@", {sender_text(message)}),
                                   tr_args("Data: %@", {quote_date_text(message.date, context.language)}),
                                   tr_args("Oggetto: %@", {message.subject}),
                                   tr_args("A: %@", {join_addresses(message.toList)})};
    if (!message.attachments.empty()) {
        std::string names;
        for (const AttachmentInfo& attachment : message.attachments)
            names += (names.empty() ? "" : ", ") + attachment.filename;
        lines.push_back(tr_args("Allegati: %@", {names}));
    }
    lines.emplace_back();
    lines.push_back(message_body_text(message));
    std::string quoted = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) quoted += "\n" + lines[i];
    setup.quoted = std::move(quoted);
    setup.show_quoted = true;
    return setup;
}

}  // namespace quillery
