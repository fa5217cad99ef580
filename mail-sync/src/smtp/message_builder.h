// Turns one outgoing mail and its sending account into a finished RFC 5322
// message with its SMTP envelope, checking everything that reaches a header.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "models/account.h"
#include "models/address.h"
#include "validate/message_size.h"

namespace quillery {

// A message to send is held to the same limit as one received.
inline constexpr std::uint64_t kMaxOutgoingBytes = kMaxMessageBytes;

struct OutgoingAttachment {
    std::string name;
    std::string mime_type;
    std::string data;
};

struct OutgoingMail {
    std::string account_id;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::vector<MailAddress> bcc;
    std::string subject;
    std::string body;
    std::optional<std::string> html_body;
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    std::vector<OutgoingAttachment> attachments;
    // Called once the SMTP server has accepted the mail, before its copy is
    // filed: the caller's record that the mail has left.
    std::function<void()> on_accepted;
};

struct Envelope {
    std::string sender;
    std::vector<std::string> recipients;
};

struct BuiltMessage {
    std::string bytes;  // CRLF line ends, no Bcc header
    Envelope envelope;
    std::string message_id;
};

// A mailbox as written in a header: display name (possibly empty) and address.
struct Mailbox {
    std::optional<std::string> name;
    std::string address;
};

Result<BuiltMessage> build_message(const Account& account, const OutgoingMail& mail);
Result<void> check_message_id(std::string_view text);
Result<Mailbox> mailbox_of(const MailAddress& address);

}  // namespace quillery
