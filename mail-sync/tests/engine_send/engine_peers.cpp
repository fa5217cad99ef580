/*
 * Gives engine tests a database file in a temporary folder of their own, next to a mail server and
 * a keyring shared by the whole process. The constructor creates the folder and opens the store in
 * it; the destructor empties the shared mailboxes and passwords so that the next test starts
 * clean. seed_account stores an account with its folders, and has to run before stored_folder and
 * sync_messages, which look those folders up. The remaining helpers cause failures: SQL run from a
 * second connection, a folder made read-only, and a changed certificate bundle.
 */
#include "engine_peers.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <sqlite3.h>

#include "credentials/account_passwords.h"
#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "mime/header_block.h"
#include "mime/message_parser.h"
#include "store/sqlite_connection.h"

namespace quillery::testing {
namespace {

std::filesystem::path make_temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillery-engine-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so it needs the string's own
    // writable buffer, and pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

MailArchive open_file_store(const std::filesystem::path& folder) {
    // execute_sql opens the same file by this name, so the two must change together.
    auto store = open_store(folder / "mail.sqlite");
    if (!store) throw std::runtime_error(store.error().full());
    return std::move(*store);
}

template <class T>
T checked(Result<T> result) {
    if (!result) throw std::runtime_error(result.error().full());
    return std::move(*result);
}

void checked(Result<void> result) {
    if (!result) throw std::runtime_error(result.error().full());
}

const std::vector<std::string> kUsers = {"alice", "bob"};

}  // namespace

// Delegating creates the folder first and hands it on, so that both folder_ and the store inside
// it can be set in the initialiser list.
EngineTest::EngineTest() : EngineTest(make_temp_folder()) {}

EngineTest::EngineTest(std::filesystem::path folder)
    : folder_(std::move(folder)), store_(open_file_store(folder_)) {}

bool EngineTest::start_keyring_once() {
    // The first call starts the service, and it then lives until the process ends.
    static SecretServicePeer keyring;
    return true;
}

MailPeers& EngineTest::shared_peers() {
    static MailPeers peers(true);
    return peers;
}

EngineTest::~EngineTest() {
    for (const std::string& user : kUsers) {
        (void)delete_account_password(peers_.account(user).id);
        // An exception leaving a destructor would end the whole test program, so a failed clean-up
        // is reported as a test failure and the next user is still handled.
        try {
            peers_.doveadm({"expunge", "-u", user, "mailbox", "*", "all"});
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot empty the mailboxes of " << user << ": " << e.what();
        }
    }
    // The error_code overload does not throw. store_ is still open at this point, which Linux
    // allows when files are unlinked.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Account EngineTest::seed_account(const std::string& user) {
    Account account = peers_.account(user);
    checked(store_account_password(account.id, MailPeers::password(user)));
    checked(store_.upsert_account(account));
    auto session = checked(imap::connect_imap(account, MailPeers::password(user)));
    auto folders = checked(imap::list_folders(*session, account.id));
    for (Folder& folder : folders) {
        // The UIDVALIDITY comes from opening each folder, so this pass has to finish before the
        // folders are stored. No messages are stored here, so a later sync finds the server's mail
        // still to be fetched.
        folder.uidValidity = checked(imap::open_folder(*session, folder.path, true)).uid_validity;
    }
    for (const Folder& folder : folders) checked(store_.upsert_folder(folder));
    return account;
}

Folder EngineTest::stored_folder(const std::string& user, const std::string& path) {
    for (Folder& folder : checked(store_.load_folders(peers_.account(user).id))) {
        // The list is a temporary that ends with this loop, so the match can be moved out instead
        // of copied.
        if (folder.path == path) return std::move(folder);
    }
    throw std::runtime_error("folder not stored: " + path);
}

std::vector<MailMessage> EngineTest::sync_messages(const std::string& user, const std::string& path) {
    Folder folder = stored_folder(user, path);
    std::vector<MailMessage> messages;
    // Each message is tied to the stored folder record, so a folder that was not seeded throws
    // before the server is contacted.
    for (const auto& header : server_messages(user, path)) {
        messages.push_back(mime::parse_fetched_headers(header.header, folder, header.uid, header.internal_date,
                                                       header.flags));
    }
    checked(store_.upsert_messages(messages));
    return messages;
}

std::vector<imap::FetchedHeader> EngineTest::server_messages(const std::string& user, const std::string& path) {
    auto session = checked(imap::connect_imap(peers_.account(user), MailPeers::password(user)));
    auto status = checked(imap::open_folder(*session, path, true));
    // An empty mailbox has no message range to ask for.
    if (status.exists == 0) return {};
    return checked(imap::fetch_last_headers(*session, status.exists, status.exists));
}

// Opens a second store on the same file, which shows what was really written and not what store_
// holds in memory.
MailArchive EngineTest::reopened_store() const { return open_file_store(folder_); }

std::filesystem::path EngineTest::unwritable_sent(const std::string& user) const {
    // The command's output is trimmed because a trailing line break would become part of the path.
    // A Maildir writes new messages under tmp first, so making that folder read-only stops a copy
    // from being saved in Sent.
    return std::filesystem::path(mime::trim_blanks(peers_.doveadm({"mailbox", "path", "-u", user, "Sent"}))) / "tmp";
}

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path path) : path_(std::move(path)) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
}

// The write permission has to return before the fixture's clean-up, so this object should live in
// a scope inside the test.
ReadOnlyFolder::~ReadOnlyFolder() {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

void EngineTest::execute_sql(const std::string& sql) {
    // Opened without SQLITE_OPEN_CREATE, so a wrong path fails instead of creating an empty
    // database.
    auto connection = checked(sql::Connection::open((folder_ / "mail.sqlite").string(), SQLITE_OPEN_READWRITE));
    checked(connection.execute_batch(sql));
}

TrustedCertificates::TrustedCertificates(std::filesystem::path bundle, std::string peers_ca)
    : bundle_(std::move(bundle)), peers_ca_(std::move(peers_ca)) {}

// Goes back to the CA of the shared peers, not to whatever value was set before this object.
TrustedCertificates::~TrustedCertificates() { setenv("SSL_CERT_FILE", peers_ca_.c_str(), 1); }

void TrustedCertificates::add_current() {
    // Copied into a string because the later setenv may invalidate the pointer getenv returns. The
    // variable must be set when this is called.
    const std::string added = std::getenv("SSL_CERT_FILE");
    std::ofstream out(bundle_, std::ios::binary);
    for (const std::string& file : {peers_ca_, added}) {
        std::ifstream in(file, std::ios::binary);
        // The line break keeps two certificates apart when the first file does not end with one.
        out << in.rdbuf() << '\n';
    }
    // Closing writes out the buffered text, so the bundle is complete before the variable points
    // to it.
    out.close();
    setenv("SSL_CERT_FILE", bundle_.c_str(), 1);
}

std::string raw_message(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& message_id) {
    return "From: " + from + "\r\nTo: " + to + "\r\nSubject: " + subject + "\r\nMessage-ID: " + message_id +
           "\r\nDate: Tue, 15 Dec 2026 06:00:00 +0000\r\n\r\nHello.\r\n";
}

}  // namespace quillery::testing
