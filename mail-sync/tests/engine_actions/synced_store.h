// Puts a store into the state a synchronisation leaves it in, reading the
// folders, their UIDVALIDITY and the message headers from the real server
// with the project's IMAP client, and reads the server's state back through
// doveadm so tests can check what an action did there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "mail_peers.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"
#include "store/mail_archive.h"


namespace quillery::testing {

// Shared by the whole test program: libsecret keeps its first bus connection
// for the life of the process, and one Dovecot is enough when each test
// starts from empty mailboxes.
SecretServicePeer& shared_keyring();
const MailPeers& shared_mail_peers();
// Expunges every message of both test users.
void empty_mailboxes(const MailPeers& peers);

struct SyncedAccount {
    Account account;
    std::map<std::string, Folder> folders;                     // by path
    std::map<std::string, std::vector<MailMessage>> messages;  // by path, in UID order

    // The stored message of the folder whose subject is `subject`; throws when absent.
    const MailMessage& message(const std::string& path, const std::string& subject) const;
};

// Stores the account (and its password in the credential store), every folder
// with the server's UIDVALIDITY and the headers of every message.
SyncedAccount sync_into_store(const MailArchive& store, const MailPeers& peers, const std::string& user);

// UID to the flags doveadm reports for the user's mailbox, e.g. "\Flagged \Seen".
std::map<std::uint32_t, std::string> server_flags(const MailPeers& peers, const std::string& user,
                                                  const std::string& mailbox);
// The subjects of the mailbox's messages, in UID order.
std::vector<std::string> server_subjects(const MailPeers& peers, const std::string& user,
                                         const std::string& mailbox);

// A new in-memory store with the full schema; throws when it cannot open.
MailArchive memory_store();

// "ok", or the error in its full form.
template <typename T>
std::string error_text(const Result<T>& result) {
    return result ? "ok" : result.error().full();
}

// A small message with the given subject.
std::string plain_message(const std::string& subject);

}  // namespace quillery::testing
