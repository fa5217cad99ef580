// The steps every server operation on an existing account takes: re-reading
// the account and folder from the store, checking the messages it acts on,
// reading the password and opening the folder on the server. The store
// checks come before anything is sent to a server.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/secret_string.h"
#include "imap/imap_messages.h"
#include "imap/imap_session.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"

namespace quillery {

class MailArchive;

inline constexpr std::string_view kAccountNotFound = "Account non trovato";
inline constexpr std::string_view kSendingAccountNotFound = "Account di invio non trovato";

// The stored copy of the account; the operation never works with the caller's copy.
Result<Account> stored_account(const MailArchive& store, const std::string& account_id,
                               std::string_view not_found_text = kAccountNotFound);

Result<Folder> find_folder(const std::vector<Folder>& folders, const std::string& folder_id);
Result<Folder> stored_folder(const MailArchive& store, const std::string& account_id,
                             const std::string& folder_id);

// Fails unless the store still holds the message as the caller saw it.
Result<void> ensure_message_unchanged(const MailArchive& store, const MailMessage& message);

// Each message must belong to the folder and still be stored as the caller saw
// it; checked one after another, the first failure ends the check.
Result<void> check_messages_in_folder(const MailArchive& store, const Folder& folder,
                                      const std::vector<MailMessage>& messages);

// Read from the credential store per operation; wiped when dropped.
Result<SecretString> account_password(const std::string& account_id);

// Logs in with the password read from the credential store for this attempt
// alone; the password is wiped when the attempt ends, whatever its result.
// A deadline, when given, holds for the session from its TLS handshake on.
Result<std::unique_ptr<imap::ImapSession>> log_in_to_account(const Account& account,
                                                             std::optional<net::Deadline> deadline = std::nullopt);

// Refuses to act on a folder whose UIDVALIDITY changed since the last sync.
Result<imap::FolderStatus> open_stored_folder(imap::ImapSession& session, const Folder& folder, bool read_only);

}  // namespace quillery
