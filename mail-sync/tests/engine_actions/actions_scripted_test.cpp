// The move and delete paths of servers without MOVE or UIDPLUS, played by a
// scripted peer (the test Dovecot always offers both), and the calls that
// need no server at all.
#include <gtest/gtest.h>

#include <stdexcept>

#include "credentials/account_passwords.h"
#include "engine/sync_engine.h"
#include "mail_peers.h"
#include "mime/message_parser.h"
#include "store/mail_archive.h"
#include "synced_store.h"

namespace quillery {
namespace {

using testing::error_text;
using testing::memory_store;
using testing::ScriptedPeer;

// Login, then SELECT "INBOX" answered with the stored UIDVALIDITY.
std::string script(const std::string& capabilities, const std::string& more_steps) {
    // UIDVALIDITY 77 must stay equal to the value store_account_on writes for the inbox, so that
    // the mailbox the peer opens matches the stored one.
    std::string steps = R"([["send", "* OK ready\r\n"], ["expect", "LOGIN"], ["send", "{tag} OK done\r\n"],
        ["expect", "SELECT \"INBOX\""], ["send", "* 9 EXISTS\r\n* OK [UIDVALIDITY 77] ok\r\n{tag} OK [READ-WRITE] done\r\n"])";
    // The raw string keeps \r\n as JSON escapes, which the script's reader turns into real line
    // ends. The capabilities text goes in unescaped, so it must hold no quote or backslash. This
    // step follows SELECT because the engine asks for capabilities once the folder is open.
    auto capability_step = R"(, ["expect", "CAPABILITY"], ["send", "* CAPABILITY IMAP4rev1 )" + capabilities +
                           R"(\r\n{tag} OK done\r\n"])";
    // more_steps continues the JSON array, so it is either empty or starts with a comma.
    return steps + capability_step + more_steps + "]";
}

// Each test builds its peer first, then calls store_account_on with it, and only then the engine:
// the stored account needs the address and port of a running peer.
class ScriptedActions : public ::testing::Test {
protected:
    // The account on the peer as a synchronisation stores it: inbox with UIDs 5 and 9, an archive folder.
    std::vector<MailMessage> store_account_on(const ScriptedPeer& peer) {
        Account account;
        account.id = "acct-scripted";
        account.displayName = "Scripted";
        account.email = "user@example.test";
        account.imapHost = peer.address();
        account.imapPort = peer.port();
        account.username = "user";
        // The account goes in before its folders and the folders before their messages, since each
        // record carries the id of the one before.
        ok(store.upsert_account(account));
        ok(store_account_password(account.id, "secret"));
        // 77 is the UIDVALIDITY the script answers, and 9 is the highest UID of the messages
        // stored below.
        Folder inbox{account.id + "|INBOX", account.id, "INBOX", "INBOX", FolderRole::inbox, 77, 9, 0, 0};
        Folder archive{account.id + "|Archive", account.id, "Archive", "Archive", FolderRole::archive, 78, 0, 0, 0};
        ok(store.upsert_folder(inbox));
        ok(store.upsert_folder(archive));
        std::vector<MailMessage> messages;
        // The returned vector follows this order: messages[0] is UID 5 and messages[1] is UID 9,
        // which the tests rely on.
        for (int uid : {5, 9}) {
            std::string header = "From: a@example.test\r\nSubject: m" + std::to_string(uid) +
                                 "\r\nDate: Mon, 02 Jan 2023 10:00:00 +0000\r\n\r\n";
            messages.push_back(mime::parse_fetched_headers(header, inbox, uid, {}, {}));
        }
        ok(store.upsert_messages(messages));
        return messages;
    }

    bool stored(const MailMessage& message) {
        // The lookup gives a result around an optional, and both layers must hold. A failed lookup
        // therefore reads as false, like a missing row.
        auto row = store.message_by_id(message.id);
        return row && row->has_value();
    }

    static void ok(const Result<void>& result) {
        // Throwing ends the test during setup, before a half-stored account can give a misleading
        // result.
        if (!result) throw std::runtime_error(result.error().full());
    }

    // The keyring service has to run before store_account_password is called for the first time.
    void SetUp() override { testing::shared_keyring(); }

    MailArchive store = memory_store();
    SyncEngine engine;
};

TEST_F(ScriptedActions, WithoutMoveTheMoveCopiesThenExpungesExactlyThoseUids) {
    // The js delimiter is needed because the text contains a parenthesis followed by a quote,
    // which would end a plain raw string. The peer is asked for CAPABILITY a second time before
    // the copy, so the extra steps start with that answer. UID EXPUNGE names the UIDs, so other
    // messages already flagged \Deleted would stay.
    ScriptedPeer peer(script("UIDPLUS", R"js(, ["expect", "CAPABILITY"], ["send", "* CAPABILITY IMAP4rev1 UIDPLUS\r\n{tag} OK done\r\n"],
        ["expect", "UID COPY 9,5 \"Archive\""], ["send", "{tag} OK copied\r\n"],
        ["expect", "UID STORE 9,5 +FLAGS.SILENT (\\Deleted)"], ["send", "{tag} OK stored\r\n"],
        ["expect", "UID EXPUNGE 9,5"], ["send", "* 2 EXPUNGE\r\n* 1 EXPUNGE\r\n{tag} OK expunged\r\n"])js"));
    auto messages = store_account_on(peer);

    // The messages are passed as UID 9 then 5, and the script expects "9,5": the order of the
    // selection reaches the server unchanged.
    EXPECT_EQ(error_text(engine.move_on_server(store, {messages[1], messages[0]}, FolderRole::archive)), "ok");
    EXPECT_FALSE(stored(messages[0]));
    EXPECT_FALSE(stored(messages[1]));
}

TEST_F(ScriptedActions, UnsafeServersAreRefusedBeforeAnythingChanges) {
    struct Case {
        std::string name;
        std::string steps;
        std::function<Result<void>(SyncEngine&, const MailArchive&, const std::vector<MailMessage>&)> action;
        std::string text;
    };
    // Only the move case needs this second answer. The delete is refused after the first one, so
    // its script gets no extra step.
    const std::string second_capability =
        R"(, ["expect", "CAPABILITY"], ["send", "* CAPABILITY IMAP4rev1 IDLE\r\n{tag} OK done\r\n"])";
    const std::vector<Case> cases{
        {"move without MOVE or UIDPLUS", script("IDLE", second_capability),
         [](SyncEngine& transport, const MailArchive& archive, const std::vector<MailMessage>& messages) {
             return transport.move_on_server(archive, messages, FolderRole::archive);
         },
         "Spostamento sicuro non disponibile: il server deve supportare MOVE o UIDPLUS"},
        {"delete without UIDPLUS", script("MOVE IDLE", ""),
         [](SyncEngine& transport, const MailArchive& archive, const std::vector<MailMessage>& messages) {
             // This server offers MOVE, which does not help a delete: without UIDPLUS it is still
             // refused.
             return transport.delete_on_server(archive, messages);
         },
         "Eliminazione sicura non disponibile: il server deve supportare UIDPLUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.steps);
        // The store is shared by both cases. The second round writes the same account id again,
        // now with the new peer's address and port.
        auto messages = store_account_on(peer);
        // Neither script has a COPY, STORE or EXPUNGE step, so the refusal has to come from the
        // capability answers alone.
        EXPECT_EQ(error_text(c.action(engine, store, messages)), c.text);
        EXPECT_TRUE(stored(messages[0]));
        EXPECT_TRUE(stored(messages[1]));
    }
}

TEST(EngineActionsWithoutServer, EmptySelectionsSucceedAtOnce) {
    MailArchive store = memory_store();
    SyncEngine engine;
    // The store holds no account and no peer is running, so success means the empty selection is
    // accepted before either is needed.
    EXPECT_TRUE(engine.store_flags(store, {}, MessageFlag::seen, true));
    EXPECT_TRUE(engine.move_on_server(store, {}, FolderRole::trash));
    EXPECT_TRUE(engine.delete_on_server(store, {}));
}

}  // namespace
}  // namespace quillery
