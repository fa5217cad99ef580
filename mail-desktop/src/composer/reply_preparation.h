// What an answer or a forward starts with: recipients, the prefixed subject,
// the Message-ID chain that threads it and the plain-text quotation or
// forward block. Pure functions of the original message and the few composer
// values they read; the composer applies the result to its fields.
#pragma once

#include "models/account.h"
#include "models/message.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// The composer values an answer or a forward reads.
struct ComposerReplyContext {
    std::span<const Account> accounts;
    std::string account_id;  // the account chosen before
    bool quote_original = true;
    std::string language;  // the loaded catalogue's code
};

struct ReplyThreading {
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    bool operator==(const ReplyThreading&) const = default;
};

// The changes for the composer; a field left empty is not touched.
struct ReplySetup {
    std::string account_id;
    std::optional<std::string> to;  // text for the field's set_recipients_text
    std::optional<std::string> cc;
    std::optional<std::string> subject;
    std::optional<ReplyThreading> threading;
    std::optional<std::string> quoted;
    std::optional<bool> show_quoted;
};

// "Re: " or "Fwd: " before the subject unless it already starts (after
// blanks, in any case) with a reply or forward prefix of the matching list.
std::string prefix_subject(std::string_view prefix, std::string_view subject);

// "<id@host>" out of a Message-ID as headers and thread keys hold it; none
// for anything that is not one.
std::optional<std::string> normalize_message_id(std::string_view text);

// The sender as "Name <address>", or the bare address.
std::string sender_text(const MailMessage& message);

// `answer_all` adds the other recipients as Cc; `keep_recipients` (an agent's
// draft answering a message) leaves recipients and subject alone.
ReplySetup prepare_reply(const ComposerReplyContext& context, const MailMessage& message, bool answer_all,
                         bool keep_recipients);
ReplySetup prepare_forward(const ComposerReplyContext& context, const MailMessage& message);

}  // namespace quillery
