// The work of the shell's background jobs: what each receives, which store
// and transport operations it calls, and what it returns. Bodies never touch
// view state.
#pragma once

#include "models/message.h"
#include "models/task.h"
#include "engine/mail_transport.h"
#include "store/mail_archive.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillery {

// The messages of the ids the store still holds, in order; the first store error ends it.
Result<std::vector<MailMessage>> messages_by_ids(const MailArchive& store, const std::vector<std::string>& ids);

// Demo mode writes the user's changes into the store itself; the folders they
// touched are then recounted, as the sync engine does after the server's.
std::set<std::string> folder_ids_of(const MailArchive& store, const std::vector<std::string>& message_ids);
void recount_folders(const MailArchive& store, const std::set<std::string>& folder_ids);

Result<void> flags_job(const MailArchive& store, MailTransport& transport, const std::vector<std::string>& ids,
                       FlagColumn kind, bool value);
Result<void> move_job(const MailArchive& store, MailTransport& transport, const std::vector<std::string>& ids,
                      FolderRole role);
Result<void> delete_job(const MailArchive& store, MailTransport& transport, const std::vector<std::string>& ids);

Result<void> remove_account_job(const MailArchive& store, MailTransport& transport, const std::string& account_id);

// Labels unlabelled mail since the moment, learning from at most 2000 examples.
Result<std::uint64_t> auto_label_job(const MailArchive& store, UtcTime since);

struct SyncJobResult {
    SyncSummary summary;
    std::vector<MailMessage> new_messages;
};

// Reads the unread inbox before and after syncing every account and keeps the
// messages that are new and of the last day.
Result<SyncJobResult> sync_job(const MailArchive& store, MailTransport& transport);

}  // namespace quillery
