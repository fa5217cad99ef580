// What follows an accepted send on the IMAP side: the copy in the account's
// Sent folder and the \Answered flag on the message the mail replies to. Each
// step reports its own failure; the caller turns failures into warnings.
#pragma once

#include <string_view>

#include "core/error.h"
#include "engine/mail_transport.h"
#include "imap/imap_session.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"
#include "smtp/message_builder.h"

namespace quillery {

// Appends the sent bytes (marked \Seen) unless the folder already holds the
// Message-ID; appended or already_present on success.
Result<SentCopy> file_sent_copy(imap::ImapSession& session, const Account& account, const Folder& sent_folder,
                                std::string_view message_id, std::string_view bytes);

// Sets \Answered on the original after checking that it is the message the
// mail replies to and is still stored as the caller saw it, then writes the
// flags the server reports back into the store.
Result<void> mark_original_answered(imap::ImapSession& session, const MailArchive& store, const Account& account,
                                    const OutgoingMail& mail, const MailMessage& original);

}  // namespace quillery
