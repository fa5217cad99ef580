// The stored message (the row of table `message`), its attachments, and the
// header fields a new message is built from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "models/address.h"
#include "models/folder.h"
#include "models/json_form.h"
#include "models/store_time.h"

namespace quillery {

struct AttachmentInfo {
    std::string section;  // MIME part number, "1", "2.1", ...
    std::string filename;
    std::string mimeType;
    std::optional<std::int64_t> size;

    bool operator==(const AttachmentInfo&) const = default;
};

// The flags a server keeps for a message.
struct MessageFlags {
    bool seen = false;
    bool flagged = false;
    bool answered = false;

    bool operator==(const MessageFlags&) const = default;
};
// IMAP UID to its flags, for the messages of one folder.
using ServerFlags = std::map<std::int64_t, MessageFlags>;

struct MailMessage {
    std::string id;  // folder id, "|", UID
    std::string accountId;
    std::string folderId;
    FolderRole folderRole = FolderRole::other;
    std::int64_t uid = 0;
    std::optional<std::string> messageId;
    std::optional<std::string> inReplyTo;
    std::string threadKey;
    std::string subject;
    std::optional<std::string> fromName;
    std::string fromAddress;
    std::vector<MailAddress> toList;
    std::vector<MailAddress> ccList;
    UtcTime date{};
    bool isSeen = false;
    bool isFlagged = false;
    bool isAnswered = false;
    bool hasAttachments = false;
    std::string snippet;
    std::optional<std::string> textBody;
    std::optional<std::string> htmlBody;
    bool bodyFetched = false;
    std::vector<AttachmentInfo> attachments;

    bool operator==(const MailMessage&) const = default;
};

// The header fields of one fetched message, as the header parser delivers
// them. In memory only.
struct ParsedHeaders {
    std::string accountId;
    std::string folderId;
    FolderRole folderRole = FolderRole::other;
    std::int64_t uid = 0;
    std::optional<std::string> messageId;
    std::optional<std::string> inReplyTo;
    std::vector<std::string> references;
    std::string subject;
    std::optional<std::string> fromName;
    std::string fromAddress;
    std::vector<MailAddress> toList;
    std::vector<MailAddress> ccList;
    UtcTime date{};
    bool isSeen = false;
    bool isFlagged = false;
    bool isAnswered = false;
    bool hasAttachments = false;
};

// A header-only message: id "folderId|uid", the thread key chosen from the
// first reference, In-Reply-To, Message-ID (an empty or blank one counts as
// missing), else "subject:" and the normalised subject; no body yet.
MailMessage message_from_headers(ParsedHeaders headers);

// The subject trimmed, reply and forward prefixes ("re:", "fwd:", "r:",
// "i:", ...) removed in any case, lower-cased.
std::string normalize_subject(std::string_view subject);

// `make_mail_address` of the message's `fromName` and `fromAddress`.
MailAddress message_sender(const MailMessage& message);

// The readable text: the text body (turned into text when it is HTML) when
// not blank, else the HTML body as text, else empty.
std::string message_body_text(const MailMessage& message);

Json to_json(const AttachmentInfo& attachment);
Json to_json(const MailMessage& message);
template <>
Result<AttachmentInfo> from_json<AttachmentInfo>(const Json& value);
template <>
Result<AttachmentInfo> from_json_text<AttachmentInfo>(std::string_view text);
template <>
Result<MailMessage> from_json<MailMessage>(const Json& value);
template <>
Result<MailMessage> from_json_text<MailMessage>(std::string_view text);

}  // namespace quillery
