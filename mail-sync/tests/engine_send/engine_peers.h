// The engine's tests run against real peers: Dovecot with the SMTP server
// that delivers into it, a private keyring, and a store file of their own
// holding an account and its folders as a synchronisation leaves them. The
// peers and the keyring are started once per process (the credential store
// connects only once); after each test the users' mailboxes are emptied and
// their passwords deleted, and the store file is removed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sync_engine.h"
#include "imap/imap_messages.h"
#include "mail_peers.h"
#include "store/mail_archive.h"

namespace quillery::testing {

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // The user's account stored with its password and the server's folders
    // (UIDVALIDITY as the server reports it, nothing fetched yet).
    Account seed_account(const std::string& user);
    // The stored folder of the user's account with that path.
    Folder stored_folder(const std::string& user, const std::string& path);
    // Fetches the folder's messages from the server into the store, as a sync would.
    std::vector<MailMessage> sync_messages(const std::string& user, const std::string& path);
    // The messages of the user's folder as the server holds them.
    std::vector<imap::FetchedHeader> server_messages(const std::string& user, const std::string& path);
    // Runs SQL on the store file through a second connection; the store's own
    // connection, open all along, must see the changed schema.
    void execute_sql(const std::string& sql);
    // The store file opened again, as by the program after a restart.
    MailArchive reopened_store() const;
    // The folder whose write permission makes an APPEND to the user's Sent
    // folder fail: Dovecot writes an appended message into its tmp/ first.
    std::filesystem::path unwritable_sent(const std::string& user) const;

    // Started before the mail peers, so that their processes hold none of its pipes.
    bool keyring_started_ = start_keyring_once();
    MailPeers& peers_ = shared_peers();
    std::filesystem::path folder_;
    MailArchive store_;
    SyncEngine engine_;

private:
    explicit EngineTest(std::filesystem::path folder);
    static bool start_keyring_once();
    static MailPeers& shared_peers();
};

// Makes TLS clients trust the mail peers' CA together with another peer's CA
// for as long as it lives, then the mail peers' CA alone again.
class TrustedCertificates {
public:
    TrustedCertificates(std::filesystem::path bundle, std::string peers_ca);
    TrustedCertificates(const TrustedCertificates&) = delete;
    TrustedCertificates& operator=(const TrustedCertificates&) = delete;
    ~TrustedCertificates();

    // Adds the CA file SSL_CERT_FILE names now (a peer that just started set it).
    void add_current();

private:
    std::filesystem::path bundle_;
    std::string peers_ca_;
};

// Takes the write permission from a folder for as long as it lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path path);
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder();

private:
    std::filesystem::path path_;
};

// A small plain-text message as a client would deliver it.
std::string raw_message(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& message_id);

}  // namespace quillery::testing
