/*
 * Fills a store from a live IMAP server and reads that server's state back through doveadm, so a
 * test can compare the two sides after an action. sync_into_store logs in, walks the folders and
 * writes account, password, folders and messages, keeping copies in the SyncedAccount it returns.
 * server_flags and server_subjects share one parser for doveadm's record output. The keyring and
 * the mail server are process-wide singletons started on first use, so tests have to empty the
 * mailboxes between them. Failures throw with the name of the step that failed.
 */
#include "synced_store.h"

#include <sstream>
#include <stdexcept>

#include "credentials/account_passwords.h"
#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "imap/imap_messages.h"
#include "mime/message_parser.h"
#include "store/mail_archive.h"

namespace quillery::testing {
namespace {

// Takes the result by value so that its content can be moved out, which also suits types that
// cannot be copied.
template <typename T>
T value_or_throw(Result<T> result, const std::string& what) {
    if (!result) throw std::runtime_error(what + ": " + result.error().full());
    return std::move(*result);
}

void ok_or_throw(const Result<void>& result, const std::string& what) {
    if (!result) throw std::runtime_error(what + ": " + result.error().full());
}

// Walks doveadm fetch output ("name: value" lines, records split by a form feed).
template <typename OnRecord>
void for_each_fetched_record(const std::string& output, OnRecord on_record) {
    // Fields gather here until a form feed or the end of the output closes the record. With "uid:
    // 4" and "flags: \Seen" the callback gets {uid: 4, flags: \Seen}.
    std::map<std::string, std::string> record;
    std::istringstream lines(output);
    // An empty record is skipped, so a form feed at the very end does not produce an extra call.
    // Clearing keeps one record's fields out of the next.
    auto flush = [&] {
        if (!record.empty()) on_record(record);
        record.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (line == "\f") {
            flush();
            continue;
        }
        auto colon = line.find(": ");
        // The split is at the first colon and space, so "hdr.subject: Re: ciao" gives the value
        // "Re: ciao". A line such as "flags:" has no space after the colon and is kept below with
        // an empty value, so that a later at() finds the field.
        if (colon != std::string::npos) record[line.substr(0, colon)] = line.substr(colon + 2);
        else if (!line.empty() && line.back() == ':') record[line.substr(0, line.size() - 1)] = "";
    }
    // The last record has no separator after it and would be lost without this call.
    flush();
}

}  // namespace

SecretServicePeer& shared_keyring() {
    static SecretServicePeer keyring;
    return keyring;
}

const MailPeers& shared_mail_peers() {
    static MailPeers peers;
    return peers;
}

void empty_mailboxes(const MailPeers& peers) {
    for (const std::string user : {"alice", "bob"}) peers.doveadm({"expunge", "-u", user, "mailbox", "*", "all"});
}

const MailMessage& SyncedAccount::message(const std::string& path, const std::string& subject) const {
    // An unknown path makes at() throw std::out_of_range. If two messages share the subject, the
    // first in the vector is returned. The reference points into this object and lives no longer
    // than it.
    for (const MailMessage& message : messages.at(path)) {
        if (message.subject == subject) return message;
    }
    throw std::runtime_error("no stored message " + subject + " in " + path);
}

SyncedAccount sync_into_store(const MailArchive& store, const MailPeers& peers, const std::string& user) {
    SyncedAccount synced;
    synced.account = peers.account(user);
    ok_or_throw(store.upsert_account(synced.account), "store account");
    ok_or_throw(store_account_password(synced.account.id, MailPeers::password(user)), "store password");

    auto session = value_or_throw(imap::connect_imap(synced.account, MailPeers::password(user)), "log in");
    // The folder is a copy, completed in the loop before it is stored.
    for (Folder folder : value_or_throw(imap::list_folders(*session, synced.account.id), "list folders")) {
        auto status = value_or_throw(imap::open_folder(*session, folder.path, true), "open " + folder.path);
        folder.uidValidity = status.uid_validity;
        // Asking for the last status.exists messages out of status.exists covers the whole
        // mailbox.
        auto headers = value_or_throw(imap::fetch_last_headers(*session, status.exists, status.exists), "headers");
        std::vector<MailMessage> messages;
        for (const auto& header : headers) {
            messages.push_back(mime::parse_fetched_headers(header.header, folder, header.uid, header.internal_date,
                                                           header.flags));
            // Ends at the highest UID seen: headers with UIDs 1, 2 and 4 leave lastUID at 4 if it
            // started lower.
            folder.lastUID = std::max<std::int64_t>(folder.lastUID, header.uid);
        }
        // The folder is stored once its UIDVALIDITY and last UID are known, and before the
        // messages that belong to it. The recount comes last because it needs the message rows.
        ok_or_throw(store.upsert_folder(folder), "store folder");
        ok_or_throw(store.upsert_messages(messages), "store messages");
        ok_or_throw(store.recount_folder(folder.id), "recount");
        // This copy was made before the recount reached the store, so read the counts from the
        // store and not from here.
        synced.folders[folder.path] = folder;
        synced.messages[folder.path] = std::move(messages);
    }
    return synced;
}

std::map<std::uint32_t, std::string> server_flags(const MailPeers& peers, const std::string& user,
                                                  const std::string& mailbox) {
    std::map<std::uint32_t, std::string> flags;
    for_each_fetched_record(peers.doveadm({"fetch", "-u", user, "uid flags", "mailbox", mailbox}),
                            [&flags](const std::map<std::string, std::string>& record) {
                                std::istringstream words(record.at("flags"));
                                std::string kept;
                                for (std::string word; words >> word;) {
                                    // \Recent depends on which session looked first, so it is
                                    // dropped to keep comparisons stable. "\Seen \Recent" becomes
                                    // "\Seen", and a message without flags gives an empty string.
                                    if (word != "\\Recent") kept += (kept.empty() ? "" : " ") + word;
                                }
                                flags[static_cast<std::uint32_t>(std::stoul(record.at("uid")))] = kept;
                            });
    return flags;
}

std::vector<std::string> server_subjects(const MailPeers& peers, const std::string& user,
                                         const std::string& mailbox) {
    std::vector<std::string> subjects;
    for_each_fetched_record(peers.doveadm({"fetch", "-u", user, "hdr.subject", "mailbox", mailbox}),
                            [&subjects](const std::map<std::string, std::string>& record) {
                                subjects.push_back(record.at("hdr.subject"));
                            });
    return subjects;
}

MailArchive memory_store() {
    auto store = open_memory_store();
    if (!store) throw std::runtime_error(store.error().full());
    return std::move(*store);
}

std::string plain_message(const std::string& subject) {
    // The subject is also the left part of the Message-ID, so it should be a simple word, and two
    // messages with one subject share an ID.
    return "From: Carla <carla@example.test>\r\nTo: someone@example.test\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + subject + "@example.test>\r\nDate: Mon, 02 Jan 2023 10:00:00 +0000\r\n\r\n"
           "Testo di " + subject + "\r\n";
}

}  // namespace quillery::testing
