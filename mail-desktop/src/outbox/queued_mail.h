// An outgoing mail as it waits in the outbox, in its final sent form, with
// the staged copies of its attachment files; and the outbox row built for it.
#pragma once

#include "core/error.h"
#include "models/address.h"
#include "models/store_time.h"
#include "outbox/outbox_item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// One attachment file copied into its outbox item's folder. The composer's
// own attachment list uses the same three fields, with `path` naming the
// user's file until the mail is queued.
struct QueuedFile {
    std::string path;  // UTF-8
    std::string name;  // as shown and as the sent mail names it
    std::uint64_t size = 0;

    bool operator==(const QueuedFile&) const = default;
};

struct QueuedMail {
    std::vector<MailAddress> to, cc, bcc;
    std::string subject;
    std::string body;
    std::optional<std::string> html_body;
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    std::vector<QueuedFile> attachments;
    std::optional<std::string> original_id;
    std::optional<std::string> draft_id;

    bool operator==(const QueuedMail&) const = default;
};

// Compact text, every key present in field order; fails only on a path that
// is not valid Unicode text.
Result<std::string> queued_file_to_json(const QueuedFile& file);
Result<std::string> queued_mail_to_json(const QueuedMail& mail);
Result<QueuedMail> queued_mail_from_json(std::string_view text);

// The row for a mail the composer queues: queued, no error, created now, the
// recipients listed by name (when it has a visible character) or address.
OutboxItem new_outbox_item(std::string id, std::string account_id, UtcTime send_at, bool scheduled,
                           const QueuedMail& mail, std::string composer_json);

// The same recipients text on its own.
std::string outbox_recipients_text(const QueuedMail& mail);

// Fails naming the first attachment whose path is not valid Unicode text.
Result<void> check_attachment_paths(const std::vector<QueuedFile>& files);

}  // namespace quillery
