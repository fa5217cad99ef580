// The engine's message actions against a real Dovecot and a private keyring,
// starting from the store a synchronisation leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "credentials/account_passwords.h"
#include "engine/sync_engine.h"
#include "mail_peers.h"
#include "store/mail_archive.h"
#include "synced_store.h"

namespace quillery {
namespace {

using testing::error_text;
using testing::MailPeers;
using testing::memory_store;
using testing::server_flags;
using testing::server_subjects;
using testing::SyncedAccount;

// The first text answers a copy that differs from its stored row, the second an id that has no
// row.
constexpr std::string_view kChangedText =
    "Email cambiata dopo la sincronizzazione: aggiornare la selezione prima di eseguire l'azione";
constexpr std::string_view kGoneText = "Email non più presente nell'archivio: aggiornare la selezione";
constexpr std::string_view kNoPasswordText = "Password dell'account non presente nell'archivio credenziali";

// The nesting fixes the section numbers used below. The related part is 1, holding the alternative
// part 1.1 with its text 1.1.1 and HTML 1.1.2, and the image 1.2. The PDF is 2.
const std::string kReport =
    "From: Carla <carla@example.test>\r\nTo: alice@example.test\r\nSubject: Report\r\n"
    "Message-ID: <report-1@example.test>\r\nDate: Mon, 02 Jan 2023 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
    "--outer\r\nContent-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
    "--rel\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
    "--alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nIl report \xC3\xA8 allegato.\r\n"
    "--alt\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Il report <img src=\"cid:logo@x\"></p>\r\n"
    "--alt--\r\n"
    "--rel\r\nContent-Type: image/png\r\nContent-ID: <logo@x>\r\nContent-Disposition: inline\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--rel--\r\n"
    "--outer\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
    "Content-Disposition: attachment; filename=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "JVBERi0xLjQK\r\n--outer--\r\n";

// Drops the value and keeps the error, so that actions returning a message, bytes or images share
// one signature with those returning nothing.
template <typename T>
Result<void> as_void(const Result<T>& result) {
    if (!result) return fail(result.error());
    return {};
}

// Picks the stored field for a flag, which lets one loop check all three flags. The final return
// is reached only by a value outside the listed cases.
bool stored_flag(const MailMessage& message, MessageFlag flag) {
    switch (flag) {
        case MessageFlag::seen: return message.isSeen;
        case MessageFlag::flagged: return message.isFlagged;
        case MessageFlag::answered: return message.isAnswered;
    }
    return false;
}

// Each test gets its own empty store and engine, while the mail server is shared. SetUp therefore
// clears the mailboxes, so that no message from an earlier test is synced into the new store.
class EngineActions : public ::testing::Test {
protected:
    void SetUp() override {
        // Called for its effect alone: the engine reads account passwords from the keyring, so it
        // has to be there before the first sync.
        testing::shared_keyring();
        testing::empty_mailboxes(peers);
        // A scripted peer run before may have pointed the trust elsewhere.
        setenv("SSL_CERT_FILE", peers.ca_file().c_str(), 1);
    }

    SyncedAccount sync(const std::string& user) { return testing::sync_into_store(store, peers, user); }

    // Throws instead of asserting, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. A throw also ends the test before a missing row is
    // used.
    MailMessage stored(const MailMessage& message) {
        auto row = store.message_by_id(message.id);
        if (!row || !*row) throw std::runtime_error("message not stored: " + message.id);
        return **row;
    }
    // The outer test is for the query, the inner one for the row, so a failed query also counts as
    // not stored.
    bool is_stored(const MailMessage& message) {
        auto row = store.message_by_id(message.id);
        return row && row->has_value();
    }
    // Loads the folders anew and matches by id, so a test sees the counts an action has written
    // and not those from the time of the sync.
    Folder stored_folder(const Folder& folder) {
        auto folders = store.load_folders(folder.accountId);
        if (!folders) throw std::runtime_error(folders.error().full());
        for (const Folder& candidate : *folders) {
            if (candidate.id == folder.id) return candidate;
        }
        throw std::runtime_error("folder not stored: " + folder.id);
    }

    struct Action {
        std::string name;
        // True where a changed copy must be refused even if the password is missing. For move and
        // delete the tests leave the order of the two errors open.
        bool checks_store_before_login;  // the single-folder actions
        std::function<Result<void>(const MailMessage&)> run;
    };

    // Every action on one message, as the views call them.
    std::vector<Action> actions_on() {
        // The tests using this table expect every action to be refused. That is why they can run
        // all six in turn on one message without an earlier action altering what a later one
        // finds. The attachment names section "2", the PDF of kReport.
        return {
            {"body", true, [this](const MailMessage& m) { return as_void(engine.fetch_message_body(store, m)); }},
            {"attachment", true,
             [this](const MailMessage& m) { return as_void(engine.fetch_attachment(store, m, {"2", "", "", {}})); }},
            {"images", true, [this](const MailMessage& m) { return as_void(engine.fetch_inline_images(store, m)); }},
            {"flags", true, [this](const MailMessage& m) { return engine.store_flags(store, {m}, MessageFlag::seen, true); }},
            {"move", false,
             [this](const MailMessage& m) { return engine.move_on_server(store, {m}, FolderRole::archive); }},
            {"delete", false, [this](const MailMessage& m) { return engine.delete_on_server(store, {m}); }},
        };
    }

    const MailPeers& peers = testing::shared_mail_peers();
    MailArchive store = memory_store();
    SyncEngine engine;
};

TEST_F(EngineActions, FetchesBodyAttachmentAndInlineImagesWithoutMarkingRead) {
    peers.deliver("alice", kReport);
    SyncedAccount alice = sync("alice");
    const MailMessage& report = alice.message("INBOX", "Report");

    auto body = engine.fetch_message_body(store, report);
    ASSERT_TRUE(body) << body.error().full();
    EXPECT_EQ(body->textBody, "Il report \xC3\xA8 allegato.");
    ASSERT_TRUE(body->htmlBody);
    // The HTML keeps its cid: reference. The image is fetched separately below and matched by its
    // content id.
    EXPECT_NE(body->htmlBody->find("cid:logo@x"), std::string::npos);
    // The size is that of the decoded file, not of its transfer text: 12 base64 characters without
    // padding carry 9 bytes.
    EXPECT_EQ(body->attachments, (std::vector<AttachmentInfo>{{"2", "report.pdf", "application/pdf", 9}}));
    EXPECT_TRUE(body->bodyFetched);
    EXPECT_FALSE(body->snippet.empty());
    // The returned message equals the saved row in full, so a view can go on using it as its
    // current copy.
    EXPECT_EQ(*body, stored(report));

    // The caller's copy from before the body was saved is still current.
    auto pdf = engine.fetch_attachment(store, report, body->attachments.front());
    ASSERT_TRUE(pdf) << pdf.error().full();
    EXPECT_EQ(*pdf, "%PDF-1.4\n");

    auto images = engine.fetch_inline_images(store, report);
    ASSERT_TRUE(images) << images.error().full();
    ASSERT_EQ(images->size(), 1u);
    EXPECT_EQ(images->front().content_id, "logo@x");
    // The image is the second child of the first part, hence 1.2. Its content id comes back
    // without the angle brackets of the header.
    EXPECT_EQ(images->front().section, "1.2");
    EXPECT_EQ(images->front().data, std::string("\x89PNG\r\n\x1A\n", 8));

    // Fetching a body can set \Seen as a side effect in IMAP. The empty flag list shows that none
    // of the three fetches did. The cast is needed because the stored uid is wider than the
    // server's 32-bit one.
    EXPECT_EQ(server_flags(peers, "alice", "INBOX").at(static_cast<std::uint32_t>(report.uid)), "");
}

TEST_F(EngineActions, FlagsAreSetAndClearedOnTheServerAndInTheStore) {
    peers.deliver("alice", testing::plain_message("uno"));
    peers.deliver("alice", testing::plain_message("due"));
    peers.deliver("alice", testing::plain_message("tre"));
    SyncedAccount alice = sync("alice");
    std::vector<MailMessage> chosen{alice.message("INBOX", "uno"), alice.message("INBOX", "tre")};
    const MailMessage& untouched = alice.message("INBOX", "due");

    const std::vector<std::pair<MessageFlag, std::string>> flags{
        {MessageFlag::seen, "\\Seen"}, {MessageFlag::flagged, "\\Flagged"}, {MessageFlag::answered, "\\Answered"}};
    for (const auto& [flag, name] : flags) {
        // Setting comes before clearing, so each flag is gone again before the next one starts.
        // The server's list can then be compared as a whole with a single name or with nothing.
        for (bool value : {true, false}) {
            SCOPED_TRACE(name + (value ? " set" : " cleared"));
            ASSERT_TRUE(engine.store_flags(store, chosen, flag, value)) << name;
            auto on_server = server_flags(peers, "alice", "INBOX");
            for (const MailMessage& message : chosen) {
                EXPECT_EQ(on_server.at(static_cast<std::uint32_t>(message.uid)), value ? name : "");
                EXPECT_EQ(stored_flag(stored(message), flag), value);
            }
            EXPECT_EQ(on_server.at(static_cast<std::uint32_t>(untouched.uid)), "");
            EXPECT_FALSE(stored_flag(stored(untouched), flag));
            if (flag == MessageFlag::seen) {
                // Of three unread messages two are chosen, so marking them seen leaves 1, and
                // clearing the flag brings the count back to 3.
                EXPECT_EQ(stored_folder(alice.folders.at("INBOX")).unreadCount, value ? 1 : 3);
            }
        }
    }
}

TEST_F(EngineActions, FlagGroupsBeforeAFailedGroupStayDoneAndLaterOnesAreUntouched) {
    // Folder groups run in the order of their ids: Archive, INBOX, Trash.
    for (const std::string mailbox : {"Archive", "INBOX", "Trash"}) peers.deliver("alice", testing::plain_message(mailbox), mailbox);
    SyncedAccount alice = sync("alice");
    MailMessage archived = alice.message("Archive", "Archive");
    MailMessage stale = alice.message("INBOX", "INBOX");
    // Only this local copy changes. It no longer matches the stored row, so its group is the one
    // refused.
    stale.subject = "seen differently";
    MailMessage trashed = alice.message("Trash", "Trash");

    // The messages are passed in the reverse of the group order. Archive being done and Trash
    // untouched therefore shows that the ids decide the order, not the caller's list.
    auto result = engine.store_flags(store, {trashed, stale, archived}, MessageFlag::flagged, true);
    EXPECT_EQ(error_text(result), kChangedText);
    EXPECT_EQ(server_flags(peers, "alice", "Archive").at(static_cast<std::uint32_t>(archived.uid)), "\\Flagged");
    EXPECT_TRUE(stored(archived).isFlagged);
    EXPECT_EQ(server_flags(peers, "alice", "INBOX").at(static_cast<std::uint32_t>(stale.uid)), "");
    EXPECT_EQ(server_flags(peers, "alice", "Trash").at(static_cast<std::uint32_t>(trashed.uid)), "");
    EXPECT_FALSE(stored(trashed).isFlagged);
}

TEST_F(EngineActions, MovesToARoleFolderAndHandlesMessagesAlreadyThere) {
    for (const std::string subject : {"uno", "due", "tre"}) peers.deliver("alice", testing::plain_message(subject));
    peers.deliver("alice", testing::plain_message("vecchio"), "Trash");
    SyncedAccount alice = sync("alice");

    // Both messages go in one call to one folder. The store drops their rows and does not wait for
    // the next sync to notice the move.
    ASSERT_TRUE(engine.move_on_server(store, {alice.message("INBOX", "uno"), alice.message("INBOX", "due")},
                                      FolderRole::archive));
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"tre"}));
    EXPECT_EQ(server_subjects(peers, "alice", "Archive"), (std::vector<std::string>{"uno", "due"}));
    // The copies in alice keep their ids from the sync, so looking those up shows that the rows
    // are gone.
    EXPECT_FALSE(is_stored(alice.message("INBOX", "uno")));
    EXPECT_FALSE(is_stored(alice.message("INBOX", "due")));
    // Three messages were synced and two moved, so the stored count follows the move: 3 - 2 = 1.
    EXPECT_EQ(stored_folder(alice.folders.at("INBOX")).totalCount, 1);

    // Already in the inbox: nothing to do.
    const MailMessage& tre = alice.message("INBOX", "tre");
    ASSERT_TRUE(engine.move_on_server(store, {tre}, FolderRole::inbox));
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"tre"}));
    EXPECT_TRUE(is_stored(tre));

    // Already in the trash: deleted for good.
    ASSERT_TRUE(engine.move_on_server(store, {alice.message("Trash", "vecchio")}, FolderRole::trash));
    EXPECT_TRUE(server_subjects(peers, "alice", "Trash").empty());
    EXPECT_FALSE(is_stored(alice.message("Trash", "vecchio")));

    // An account whose stored folders have no junk folder.
    Folder junk = alice.folders.at("Junk");
    // Only the stored role changes and the server still has its Junk mailbox. The refusal shows
    // that the target is found through the stored roles.
    junk.role = FolderRole::other;
    ASSERT_TRUE(store.upsert_folder(junk));
    EXPECT_EQ(error_text(engine.move_on_server(store, {tre}, FolderRole::junk)),
              "Cartella Spam non trovata nella casella: sincronizzare e riprovare");
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"tre"}));
    EXPECT_TRUE(is_stored(tre));
}

TEST_F(EngineActions, DeleteExpungesOnlyTheGivenMessages) {
    for (const std::string subject : {"uno", "due", "tre"}) peers.deliver("alice", testing::plain_message(subject));
    SyncedAccount alice = sync("alice");
    // Another client marked "tre" deleted without expunging it.
    peers.doveadm({"flags", "add", "-u", "alice", "\\Deleted", "mailbox", "INBOX", "uid",
                   std::to_string(alice.message("INBOX", "tre").uid)});

    // A plain EXPUNGE removes everything marked \Deleted and would take "tre" along with "uno".
    // The deletion has to be limited to the given uid.
    ASSERT_TRUE(engine.delete_on_server(store, {alice.message("INBOX", "uno")}));
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"due", "tre"}));
    EXPECT_FALSE(is_stored(alice.message("INBOX", "uno")));
    // "tre" still counts, although it is marked deleted: 3 - 1 = 2.
    EXPECT_EQ(stored_folder(alice.folders.at("INBOX")).totalCount, 2);
}

TEST_F(EngineActions, DeletesAcrossAccountsAndFoldersAndGoesOnAfterAFailedLogin) {
    for (const std::string subject : {"a1", "a3"}) peers.deliver("alice", testing::plain_message(subject));
    peers.deliver("alice", testing::plain_message("a2"), "Archive");
    for (const std::string subject : {"b1", "b2"}) peers.deliver("bob", testing::plain_message(subject));
    SyncedAccount alice = sync("alice");
    SyncedAccount bob = sync("bob");

    // The selection spans three folders in two accounts and mixes their order, so the engine has
    // to group it before logging in. "a3" and "b2" are left over for the second half.
    ASSERT_TRUE(engine.delete_on_server(
        store, {bob.message("INBOX", "b1"), alice.message("Archive", "a2"), alice.message("INBOX", "a1")}));
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"a3"}));
    EXPECT_TRUE(server_subjects(peers, "alice", "Archive").empty());
    EXPECT_EQ(server_subjects(peers, "bob", "INBOX"), (std::vector<std::string>{"b2"}));

    // The account with the lower id cannot log in; the other one is still
    // handled. (Its server is unreachable rather than its password wrong:
    // Dovecot slows every later login from this address after a refusal.)
    Account unreachable = alice.account;
    unreachable.imapPort = 1;
    // delete_on_server is given only messages, so the account's new port can reach the engine only
    // through the store.
    ASSERT_TRUE(store.upsert_account(unreachable));
    auto result = engine.delete_on_server(store, {alice.message("INBOX", "a3"), bob.message("INBOX", "b2")});
    // The call reports the failed account although bob's message was deleted, so an error here
    // does not mean that nothing was done.
    EXPECT_EQ(error_text(result), "Connessione IMAP fallita");
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"a3"}));
    EXPECT_TRUE(server_subjects(peers, "bob", "INBOX").empty());
    // The row stays because the server never confirmed its deletion. Store and server still agree
    // on both accounts.
    EXPECT_TRUE(is_stored(alice.message("INBOX", "a3")));
    EXPECT_FALSE(is_stored(bob.message("INBOX", "b2")));
}

TEST_F(EngineActions, StaleSelectionsAreRefusedAndNothingChanges) {
    peers.deliver("alice", kReport);
    peers.deliver("alice", testing::plain_message("secondo"));
    SyncedAccount alice = sync("alice");
    const MailMessage report = alice.message("INBOX", "Report");
    MailMessage changed = report;
    changed.subject = "Report (as the view saw it)";
    MailMessage gone = alice.message("INBOX", "secondo");
    // Stored ids have the form folder id, "|", uid. No message here has uid 999, so the id has no
    // row while the folder is still right.
    gone.id = alice.folders.at("INBOX").id + "|999";
    MailMessage other_account = alice.message("INBOX", "secondo");
    // The folder id still points to alice's inbox, so only the account gives this copy away.
    other_account.accountId = "acct-bob";

    for (const Action& action : actions_on()) {
        SCOPED_TRACE(action.name);
        EXPECT_EQ(error_text(action.run(changed)), kChangedText);
        EXPECT_EQ(error_text(action.run(gone)), kGoneText);
    }
    // The first message is valid and the second is not. The empty flags checked below show that
    // the whole group is checked before the server is changed.
    EXPECT_EQ(error_text(engine.store_flags(store, {alice.message("INBOX", "secondo"), other_account},
                                            MessageFlag::seen, true)),
              "Il messaggio non appartiene alla cartella selezionata");
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"Report", "secondo"}));
    for (const auto& [uid, flags] : server_flags(peers, "alice", "INBOX")) EXPECT_EQ(flags, "") << uid;
    // The body action ran on a changed copy with the same id. It must not have saved a body to the
    // real row.
    EXPECT_FALSE(stored(report).bodyFetched);
}

TEST_F(EngineActions, MissingPasswordIsNamedAfterTheStoreChecks) {
    peers.deliver("alice", kReport);
    SyncedAccount alice = sync("alice");
    const MailMessage report = alice.message("INBOX", "Report");
    MailMessage changed = report;
    changed.subject = "Report (as the view saw it)";
    // The password is removed only after the sync, which had to log in to fill the store.
    ASSERT_TRUE(delete_account_password(alice.account.id));

    for (const Action& action : actions_on()) {
        SCOPED_TRACE(action.name);
        // The unchanged copy passes the store checks, so the missing password is the first thing
        // that can stop the action.
        EXPECT_EQ(error_text(action.run(report)), kNoPasswordText);
        if (action.checks_store_before_login) {
            EXPECT_EQ(error_text(action.run(changed)), kChangedText);
        }
    }
}

TEST_F(EngineActions, ServerSideChangesSinceTheSyncAreRefused) {
    peers.deliver("alice", kReport);
    peers.deliver("alice", testing::plain_message("secondo"));
    SyncedAccount alice = sync("alice");

    // A message expunged by another client.
    const MailMessage& second = alice.message("INBOX", "secondo");
    // The row stays in the store, so the copy passes the check there and only the server can tell
    // that the message is gone.
    peers.doveadm({"expunge", "-u", "alice", "mailbox", "INBOX", "uid", std::to_string(second.uid)});
    EXPECT_EQ(error_text(engine.fetch_message_body(store, second)), "Email non più presente sul server");

    // The folder's UIDVALIDITY changed on the server since the sync.
    peers.doveadm({"mailbox", "update", "-u", "alice", "--uid-validity",
                   std::to_string(alice.folders.at("INBOX").uidValidity + 1), "INBOX"});
    // Uids are valid only together with the folder's UIDVALIDITY. After a change the same number
    // may name another message, so even the reading actions are refused.
    for (const Action& action : actions_on()) {
        SCOPED_TRACE(action.name);
        EXPECT_EQ(error_text(action.run(alice.message("INBOX", "Report"))),
                  "UIDVALIDITY cambiata: sincronizzare la cartella prima di eseguire l'azione");
    }
    // "secondo" was expunged above, so "Report" is the only message left, and the first entry of
    // the flag list is its own.
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"Report"}));
    EXPECT_EQ(server_flags(peers, "alice", "INBOX").begin()->second, "");
}

TEST_F(EngineActions, InvalidStoredUidsAreRefusedBeforeTheMessageIsTouched) {
    peers.deliver("alice", testing::plain_message("uno"));
    SyncedAccount alice = sync("alice");
    // An IMAP uid is a nonzero 32-bit number. The last value is 2^32, one above the largest uid
    // 4294967295, and would become 0 if it were cut to 32 bits without a check.
    for (std::int64_t uid : {std::int64_t{0}, std::int64_t{-3}, std::int64_t{4'294'967'296}}) {
        MailMessage bad = alice.message("INBOX", "uno");
        bad.uid = uid;
        // An id of its own keeps each bad row apart from the valid one and from the other bad
        // rows.
        bad.id = bad.folderId + "|bad" + std::to_string(uid);
        // The bad row is really stored, so the copy matches it and the uid check is what refuses
        // the action, not the check for stale copies.
        ASSERT_TRUE(store.upsert_messages({bad}));
        for (const Action& action : actions_on()) {
            SCOPED_TRACE(action.name + " uid " + std::to_string(uid));
            EXPECT_EQ(error_text(action.run(bad)), "UID email non valido");
        }
    }
    // The valid message is still there without flags, so no refused uid was turned into a command
    // that reached it.
    EXPECT_EQ(server_subjects(peers, "alice", "INBOX"), (std::vector<std::string>{"uno"}));
    EXPECT_EQ(server_flags(peers, "alice", "INBOX").begin()->second, "");
}

}  // namespace
}  // namespace quillery
