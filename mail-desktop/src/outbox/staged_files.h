// The file side of the outbox: copying a mail's attachments into its item's
// private folder before it is queued, and reading them back for the send.
#pragma once

#include "attachments/attachment_file_name.h"
#include "outbox/queued_mail.h"
#include "core/error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// 50 MiB: all of one message's attachments together.
inline constexpr std::uint64_t kOutboxAttachmentBudget = 52'428'800;

// The MIME type of a file name's extension; "application/octet-stream" for
// anything not in the table.
std::string mime_type_for_name(std::string_view name);

// The whole regular file (never a folder or a link), at most `limit` bytes:
// "Il percorso non è un file regolare", "Il file supera il limite consentito",
// or the system's error.
Result<std::string> read_file_within_limit(const std::filesystem::path& path, std::uint64_t limit);

// Copies each attachment (path = the user's file) into Outbox/<id>/ as
// "<n>-<staged name>", private, within the budget; the copies in order, or
// the first failure (the copies made so far stay for the caller to remove).
Result<std::vector<QueuedFile>> stage_attachments(const std::filesystem::path& outbox, const std::string& item_id,
                                                  const std::vector<QueuedFile>& attachments, std::uint64_t budget);

}  // namespace quillery
