// What follows an accepted send on the IMAP side: the copy in the account's
// Sent folder and the \Answered flag on the message the mail replies to. Each
// step reports its own failure; the caller turns failures into warnings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "engine/engine_timings.h"
#include "engine/mail_transport.h"
#include "imap/imap_session.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"
#include "outbox/pending_sent_copy.h"
#include "smtp/message_builder.h"

namespace quillery {

// Appends the sent bytes (marked \Seen) unless the folder already holds the
// Message-ID; appended or already_present on success.
Result<SentCopy> file_sent_copy(imap::ImapSession& session, const Account& account, const Folder& sent_folder,
                                std::string_view message_id, std::string_view bytes);

// The copy of an accepted mail as the store keeps it until it is filed.
PendingSentCopy copy_to_keep(const OutgoingMail& mail, const BuiltMessage& built, std::string message_id,
                             UtcTime sent_at);

// The first of the folders whose role is sent, if any.
const Folder* sent_folder_of(const std::vector<Folder>& folders);

// Files the account's kept copies but `except`, oldest first, in its Sent
// folder, each within its own transfer deadline (never past the session's
// own). A copy filed, or found there already, leaves the store; the first
// that fails keeps its error there and ends the pass. Returns how many were
// filed or found.
std::size_t file_kept_copies(imap::ImapSession& session, const MailArchive& store, const Account& account,
                             const Folder& sent_folder, const EngineTimings& timings, std::string_view except = {});

// Sets \Answered on the original after checking that it is the message the
// mail replies to and is still stored as the caller saw it, then writes the
// flags the server reports back into the store.
Result<void> mark_original_answered(imap::ImapSession& session, const MailArchive& store, const Account& account,
                                    const OutgoingMail& mail, const MailMessage& original);

}  // namespace quillery
