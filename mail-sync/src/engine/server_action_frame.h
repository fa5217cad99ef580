// What one server action on stored messages holds while it works: the
// account lock, the stored account and, once logged in, the IMAP session.
// They go in reverse order on every path: the session is closed (no LOGOUT),
// then the lock is released. The password lives only for the login attempt.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "engine/account_locks.h"
#include "imap/imap_session.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"

namespace quillery {

class MailArchive;

class ServerActionFrame {
public:
    // Locks the account, then re-reads it from the store.
    static Result<ServerActionFrame> lock_account(AccountLockTable& locks, const MailArchive& store,
                                                  const std::string& account_id);

    // Reads the password from the credential store, logs in and wipes it.
    Result<void> log_in();

    const Account& account() const { return account_; }
    imap::ImapSession& session() { return *session_; }

private:
    ServerActionFrame(HeldAccountLock lock, Account account) : lock_(std::move(lock)), account_(std::move(account)) {}

    HeldAccountLock lock_;
    Account account_;
    std::unique_ptr<imap::ImapSession> session_;  // declared last: closed before the lock is released
};

// A whole message fetched for one stored message, with the frame still held so
// the caller can work on the store before the lock is released.
struct FetchedStoredMessage {
    ServerActionFrame frame;
    std::string raw;
};

// The common steps of the single-message fetches: the message must still be
// stored unchanged and its folder unchanged on the server before its bytes
// are read (without marking it read).
Result<FetchedStoredMessage> fetch_stored_message(AccountLockTable& locks, const MailArchive& store,
                                                  const MailMessage& message);

// Folder id to its messages, in the order they were given.
using FolderGroups = std::map<std::string, std::vector<MailMessage>>;
// Account id to its folder groups; both keyed in byte order of the ids.
using AccountGroups = std::map<std::string, FolderGroups>;

FolderGroups group_by_folder(const std::vector<MailMessage>& messages);
AccountGroups group_by_account_and_folder(const std::vector<MailMessage>& messages);

std::vector<std::string> message_ids(const std::vector<MailMessage>& messages);

}  // namespace quillery
