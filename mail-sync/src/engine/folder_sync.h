// Bringing one folder of an open IMAP session up to date with the store:
// new headers become messages, and the newest stored messages get their
// flags refreshed and are removed when they vanished from the server.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/error.h"
#include "imap/imap_session.h"
#include "models/folder.h"

namespace quillery {

class MailArchive;

// At most this many new UIDs are fetched per folder and call.
inline constexpr std::size_t kNewMessagesPerSync = 300;

// How many messages the first fetch takes, and how many of the newest stored
// messages have their flags refreshed on every synchronisation.
std::size_t sync_window(FolderRole role);

// The folder must be the stored copy. Returns the number of new messages; a
// first synchronisation (or one after a reset) counts none. The folder's
// lastUID is written only after everything else succeeded.
Result<std::uint64_t> sync_folder_contents(const MailArchive& store, const Folder& folder,
                                           imap::ImapSession& session);

}  // namespace quillery
