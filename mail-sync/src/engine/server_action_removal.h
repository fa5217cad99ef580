// Taking messages out of a folder on the server, over an open session: the
// permanent delete of exactly the given UIDs, and the move to the folder of
// another role. Nothing is changed on the server before every check of the
// group has passed, and a plain EXPUNGE, which would also remove messages
// other clients marked deleted, is never sent.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "imap/imap_session.h"
#include "models/folder.h"
#include "models/message.h"

namespace quillery {

class MailArchive;

// Checks the messages against the folder and the store, then marks them
// deleted and expunges exactly their UIDs (UIDPLUS required), then removes
// them from the store and recounts the folder.
Result<void> expunge_in_folder(const MailArchive& store, imap::ImapSession& session, const Folder& folder,
                               const std::vector<MailMessage>& messages);

// Moves the messages of `source` to the account's folder of the target role
// (MOVE, else UIDPLUS copy and expunge). Messages already in the trash that
// are moved to the trash are deleted for good; already in a folder of the
// target role, nothing is done.
Result<void> move_folder_group(const MailArchive& store, imap::ImapSession& session, const Folder& source,
                               const std::vector<MailMessage>& messages, FolderRole target_role);

// The role's name in the texts shown to the user.
std::string role_display_name(FolderRole role);

}  // namespace quillery
