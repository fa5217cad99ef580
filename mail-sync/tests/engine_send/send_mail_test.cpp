// Sending through the SMTP server that delivers into Dovecot, then filing
// the copy in Sent and flagging the original, with every failure after the
// acceptance turned into a warning.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "credentials/account_passwords.h"
#include "engine/sent_copy_filing.h"
#include "engine_peers.h"
#include "imap/imap_connect.h"
#include "mime/header_block.h"
#include "mime/message_parser.h"
#include "models/store_time.h"

namespace quillery::testing {
namespace {

using namespace std::chrono_literals;

// Drives the engine's send_mail and compares what it reports with what the server's mailboxes and
// the store then hold; one test calls file_sent_copy directly. seed_original puts the account, its
// password, its folders and one message in place, and reply_to_bob builds the mail that answers
// that message through the Message-ID below. Tests that need a failure arrange it first, through
// the recipient address, the stored account, a folder's permission or SQL triggers. The later
// tests follow a copy that could not be filed: it waits in the store until a send or a sync files
// it.
constexpr const char* kOriginalId = "<original-1@example.test>";

class SendMail : public EngineTest {
protected:
    // Alice holds one message from Bob in her inbox, stored as a sync leaves it.
    MailMessage seed_original() {
        // The order counts: sync_messages needs the stored account and folder, and the delivery
        // must come before it or there is nothing to fetch.
        seed_account("alice");
        peers_.deliver("alice", raw_message("bob@example.test", "alice@example.test", "Domanda", kOriginalId));
        auto messages = sync_messages("alice", "INBOX");
        // ASSERT_EQ cannot be used in a function that returns a value. If nothing was fetched,
        // at(0) throws and the test ends there.
        EXPECT_EQ(messages.size(), 1u);
        return messages.at(0);
    }

    // The recipient also selects how the SMTP peer behaves: "reject@", "quit-drop@" and
    // "quit-silent@" make it misbehave on purpose. Only the account's id is filled in and nothing
    // is stored, so a test can build a mail for an account the store does not know.
    OutgoingMail reply_to_bob(const std::string& recipient = "bob@example.test") {
        OutgoingMail mail;
        mail.account_id = peers_.account("alice").id;
        mail.to = {make_mail_address(std::nullopt, recipient)};
        mail.subject = "Re: Domanda";
        mail.body = "Risposta.\n";
        mail.in_reply_to = kOriginalId;
        mail.references = {kOriginalId};
        return mail;
    }

    // Compares whole ids, angle brackets included. One dereference leaves an optional, so a
    // message without a Message-ID simply does not match.
    bool holds_message_id(const std::vector<imap::FetchedHeader>& headers, const std::string& id) {
        for (const auto& header : headers) {
            if (*mime::first_header_value(header.header, "Message-ID") == id) return true;
        }
        return false;
    }
};

TEST_F(SendMail, SendsFilesTheSeenCopyAndMarksTheOriginalAnswered) {
    MailMessage original = seed_original();
    OutgoingMail mail = reply_to_bob();
    // The acceptance is told once, when Bob has the mail and Sent has no copy yet.
    std::vector<std::pair<std::size_t, std::size_t>> told;
    // Counts both mailboxes from inside the callback, because after send_mail returns the moment
    // of acceptance can no longer be observed.
    mail.on_accepted = [&] { told.emplace_back(server_messages("bob", "INBOX").size(), server_messages("alice", "Sent").size()); };
    auto outcome = engine_.send_mail(store_, mail, original);
    ASSERT_TRUE(outcome) << outcome.error().full();
    // A single pair means a single call. A call made after the filing would have recorded {1, 1},
    // one made before the delivery {0, 0}.
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 0}}));

    // The streamed front() is evaluated only when the expectation fails, that is when there is a
    // warning to show; on an empty list it is not reached.
    EXPECT_TRUE(outcome->warnings.empty()) << outcome->warnings.front();
    EXPECT_TRUE(outcome->accepted);
    EXPECT_EQ(outcome->sent_copy, SentCopy::appended);
    EXPECT_EQ(outcome->answered, AnsweredUpdate::updated);
    EXPECT_EQ(outcome->sent_folder, "Sent");
    // The mail carries no id of its own, so the send makes one and hands it back; the look-ups in
    // Sent and in Bob's inbox go by it.
    EXPECT_TRUE(outcome->message_id.starts_with("<") && outcome->message_id.ends_with("@localhost>"));

    auto sent = server_messages("alice", "Sent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*mime::first_header_value(sent[0].header, "Message-ID"), outcome->message_id);
    EXPECT_TRUE(sent[0].flags.seen);
    EXPECT_TRUE(holds_message_id(server_messages("bob", "INBOX"), outcome->message_id));

    auto inbox = server_messages("alice", "INBOX");
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_TRUE(inbox[0].flags.answered);
    // No sync runs between the send and this look, so the send itself must have written the flag
    // to the store as well as to the server.
    EXPECT_TRUE((*store_.message_by_id(original.id))->isAnswered);
}

// A refusal comes before the acceptance, so it is an error and not a warning: no callback, no copy
// in Sent, no flag on the original.
TEST_F(SendMail, RefusedRecipientFailsAndNothingIsFiled) {
    MailMessage original = seed_original();
    OutgoingMail mail = reply_to_bob("reject@example.test");
    bool told = false;
    mail.on_accepted = [&] { told = true; };
    auto outcome = engine_.send_mail(store_, mail, original);
    ASSERT_FALSE(outcome);
    EXPECT_FALSE(told);
    EXPECT_EQ(outcome.error().message(), "Invio SMTP non riuscito; il messaggio non è partito");
    // message() is the fixed sentence alone; full() adds the cause, here the server's reply with
    // its 550 code.
    EXPECT_NE(outcome.error().full().find("550"), std::string::npos);
    EXPECT_TRUE(server_messages("alice", "Sent").empty());
    EXPECT_FALSE(server_messages("alice", "INBOX").at(0).flags.answered);
}

TEST_F(SendMail, NothingIsSentWithoutTheStoredAccountOrItsPassword) {
    OutgoingMail mail = reply_to_bob();
    // Nothing is seeded yet, so the store has no such account and the send stops before it looks
    // for a password.
    EXPECT_EQ(engine_.send_mail(store_, mail, std::nullopt).error().full(), "Account di invio non trovato");

    seed_account("alice");
    // seed_account stores account and password together; deleting the password alone leaves the
    // account to be found and takes the send to its second check.
    ASSERT_TRUE(delete_account_password(peers_.account("alice").id));
    EXPECT_EQ(engine_.send_mail(store_, mail, std::nullopt).error().full(),
              "Password dell'account non presente nell'archivio credenziali");
    EXPECT_TRUE(server_messages("bob", "INBOX").empty());
}

TEST_F(SendMail, ANewMailIsFiledWithoutAnsweredWork) {
    seed_account("alice");
    OutgoingMail mail = reply_to_bob();
    mail.in_reply_to.reset();
    mail.references.clear();
    auto outcome = engine_.send_mail(store_, mail, std::nullopt);
    ASSERT_TRUE(outcome) << outcome.error().full();
    EXPECT_TRUE(outcome->warnings.empty());
    // With neither an original nor reply headers there is nothing to flag, which is reported apart
    // from a failed update and brings no warning.
    EXPECT_EQ(outcome->answered, AnsweredUpdate::not_applicable);
    EXPECT_EQ(outcome->sent_copy, SentCopy::appended);
}

TEST_F(SendMail, LoginFailureAfterAcceptanceIsTheOnlyWarning) {
    MailMessage original = seed_original();
    // Dovecot also listens on 127.0.0.1, whose name its certificate does not carry.
    Account stored = *(*store_.account_by_id(original.accountId));
    stored.imapHost = "127.0.0.1";
    // The send gets only the account's id and loads the rest from the store, so the changed host
    // has to be written there. The SMTP settings stay as they were, which lets the mail leave
    // before the IMAP login fails.
    ASSERT_TRUE(store_.upsert_account(stored));

    auto outcome = engine_.send_mail(store_, reply_to_bob(), original);
    ASSERT_TRUE(outcome) << outcome.error().full();
    ASSERT_EQ(outcome->warnings.size(), 1u);
    EXPECT_TRUE(outcome->warnings[0].starts_with(
        "Email accettata dal server SMTP; copia in Inviata non confermata: Verifica TLS IMAP fallita: "))
        << outcome->warnings[0];
    EXPECT_TRUE(outcome->warnings[0].ends_with(". Non reinviare il messaggio."));
    EXPECT_EQ(outcome->sent_copy, SentCopy::unconfirmed);
    // Without an IMAP session the flag is not attempted, so it does not count as failed and adds
    // no second warning, although an original was given.
    EXPECT_EQ(outcome->answered, AnsweredUpdate::not_applicable);
    EXPECT_FALSE(outcome->sent_folder);
    EXPECT_TRUE(holds_message_id(server_messages("bob", "INBOX"), outcome->message_id));
    EXPECT_FALSE(server_messages("alice", "INBOX").at(0).flags.answered);
}

TEST_F(SendMail, FailingAppendIsAWarningAndTheAnsweredUpdateStillRuns) {
    MailMessage original = seed_original();
    // Only Sent's tmp/ is closed, so the APPEND fails while the flag in INBOX can still be set.
    // The guard lasts to the end of the test.
    ReadOnlyFolder tmp(unwritable_sent("alice"));

    auto outcome = engine_.send_mail(store_, reply_to_bob(), original);
    ASSERT_TRUE(outcome) << outcome.error().full();
    ASSERT_EQ(outcome->warnings.size(), 1u);
    EXPECT_TRUE(outcome->warnings[0].starts_with("Email inviata; copia in Inviata non confermata: "))
        << outcome->warnings[0];
    EXPECT_TRUE(outcome->warnings[0].ends_with(". Non reinviare il messaggio."));
    EXPECT_EQ(outcome->sent_copy, SentCopy::unconfirmed);
    EXPECT_EQ(outcome->sent_folder, "Sent");
    EXPECT_EQ(outcome->answered, AnsweredUpdate::updated);
    EXPECT_TRUE(server_messages("alice", "Sent").empty());
    EXPECT_TRUE(server_messages("alice", "INBOX").at(0).flags.answered);
}

TEST_F(SendMail, FolderListThatCannotBeSavedIsAWarningAndFilingGoesOn) {
    MailMessage original = seed_original();
    // Both triggers are needed because saving the list may insert new rows or update those already
    // seeded. They come after seed_original, which writes folders itself. The text given to RAISE
    // becomes SQLite's error message, which is how the warning can be recognised below.
    execute_sql(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON folder BEGIN SELECT RAISE(ABORT, 'cartelle rifiutate'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON folder BEGIN SELECT RAISE(ABORT, 'cartelle rifiutate'); END;");

    auto outcome = engine_.send_mail(store_, reply_to_bob(), original);
    ASSERT_TRUE(outcome) << outcome.error().full();
    ASSERT_EQ(outcome->warnings.size(), 1u);
    EXPECT_TRUE(outcome->warnings[0].starts_with("Email inviata; aggiornamento cartelle locali non riuscito: "));
    EXPECT_NE(outcome->warnings[0].find("cartelle rifiutate"), std::string::npos) << outcome->warnings[0];
    EXPECT_EQ(outcome->sent_copy, SentCopy::appended);
    EXPECT_EQ(outcome->answered, AnsweredUpdate::updated);
    EXPECT_EQ(server_messages("alice", "Sent").size(), 1u);
}

// Dovecot always lists its Sent folder, so alice's IMAP server is played by a
// script whose folder list has none; the mail still goes out through the SMTP
// server, and the script expects the Answered update.
TEST_F(SendMail, WithoutASentFolderTheMailIsSentAndTheOriginalStillAnswered) {
    // Must exist before the scripted peer starts, since that peer points SSL_CERT_FILE at its own
    // CA. The send needs both authorities: the mail peers' for SMTP and the script's for IMAP.
    TrustedCertificates trusted(folder_ / "ca-bundle.pem", peers_.ca_file());
    // The dialogue has no APPEND step: from LIST the send must go straight to the original's
    // folder. UIDVALIDITY 42 and UID 7 have to agree with the folder and message stored below, and
    // the FETCH reply confirms that the flag was set.
    ScriptedPeer imap(R"([
        ["send", "* OK ready\r\n"],
        ["expect", "LOGIN \"alice\""], ["send", "{tag} OK logged in\r\n"],
        ["expect", "LIST"],
        ["send", "* LIST (\\HasNoChildren) \".\" INBOX\r\n* LIST (\\HasNoChildren) \".\" Projects\r\n{tag} OK\r\n"],
        ["expect", "SELECT \"INBOX\""],
        ["send", "* 1 EXISTS\r\n* OK [UIDVALIDITY 42] ok\r\n{tag} OK [READ-WRITE] selected\r\n"],
        ["expect", "UID STORE 7 +FLAGS"], ["send", "{tag} OK stored\r\n"],
        ["expect", "UID FETCH 7"], ["send", "* 1 FETCH (UID 7 FLAGS (\\Answered))\r\n{tag} OK\r\n"],
        ["expect", "LOGOUT"], ["send", "* BYE\r\n{tag} OK\r\n"]
    ])");
    // Only now does SSL_CERT_FILE name the script's CA; called before the peer started, this would
    // not add it.
    trusted.add_current();

    // Built by hand instead of with seed_account, which would store Dovecot's folders, Sent among
    // them. The password then needs a call of its own.
    Account account = peers_.account("alice");
    account.imapHost = imap.address();
    account.imapPort = imap.port();
    ASSERT_TRUE(store_.upsert_account(account));
    ASSERT_TRUE(store_account_password(account.id, MailPeers::password("alice")));
    Folder inbox{account.id + "|INBOX", account.id, "INBOX", "INBOX", FolderRole::inbox};
    inbox.uidValidity = 42;
    ASSERT_TRUE(store_.upsert_folder(inbox));
    // Takes the place of a fetch, which the script does not offer: the message gets UID 7
    // directly, the one the script expects in UID STORE.
    MailMessage original = mime::parse_fetched_headers(
        raw_message("bob@example.test", "alice@example.test", "Domanda", kOriginalId), inbox, 7, utc_now(), {});
    ASSERT_TRUE(store_.upsert_messages({original}));

    auto outcome = engine_.send_mail(store_, reply_to_bob(), original);
    ASSERT_TRUE(outcome) << outcome.error().full();
    EXPECT_EQ(outcome->warnings, std::vector<std::string>{"Email inviata; cartella Inviata non individuata, copia non "
                                                          "salvata. Non reinviare il messaggio."});
    EXPECT_EQ(outcome->sent_copy, SentCopy::no_sent_folder);
    EXPECT_FALSE(outcome->sent_folder);
    EXPECT_EQ(outcome->answered, AnsweredUpdate::updated);
    EXPECT_TRUE(holds_message_id(server_messages("bob", "INBOX"), outcome->message_id));
    EXPECT_TRUE((*store_.message_by_id(original.id))->isAnswered);
    // INBOX was stored before the send, so two folders mean that LIST added Projects and did not
    // store INBOX a second time.
    EXPECT_EQ(store_.load_folders(account.id)->size(), 2u) << "the listed folders are stored";
}

TEST_F(SendMail, AnsweredProblemsAreWarningsAndLeaveTheFlagAlone) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. The original and
        // the mail come by reference, so a case can alter what is then passed to the send.
        void (*spoil)(const MailArchive& store, MailMessage& original, OutgoingMail& mail);
        const char* reason;
    };
    // Each case breaks one link between reply, passed original and stored row: the ids differ, the
    // row is gone, or the passed original claims UID 7 while the row keeps the fetched one.
    const Case cases[] = {
        {"other Message-ID", [](const MailArchive&, MailMessage&, OutgoingMail& mail) { mail.in_reply_to = "<x@y>"; },
         "Il messaggio originale non corrisponde alla risposta"},
        {"deleted from the store",
         [](const MailArchive& store, MailMessage& original, OutgoingMail&) {
             // A failed ASSERT here leaves only the lambda; the loop would go on with the send.
             ASSERT_TRUE(store.delete_messages({original.id}));
         },
         "Messaggio originale non più presente nell'archivio"},
        {"changed since the sync", [](const MailArchive&, MailMessage& original, OutgoingMail&) { original.uid = 7; },
         "Messaggio originale cambiato: sincronizzare prima di aggiornare Answered"},
    };
    MailMessage stored = seed_original();
    for (const Case& c : cases) {
        // Puts back the row that the deletion case removes, so that each case starts from the same
        // store.
        ASSERT_TRUE(store_.upsert_messages({stored}));
        MailMessage original = stored;
        OutgoingMail mail = reply_to_bob();
        c.spoil(store_, original, mail);
        auto outcome = engine_.send_mail(store_, mail, original);
        ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().full();
        ASSERT_EQ(outcome->warnings.size(), 1u) << c.name;
        EXPECT_EQ(outcome->warnings[0],
                  std::string("Email inviata; flag Risposto del messaggio originale non aggiornato: ") + c.reason)
            << c.name;
        EXPECT_EQ(outcome->answered, AnsweredUpdate::failed) << c.name;
        EXPECT_EQ(outcome->sent_copy, SentCopy::appended) << c.name;
    }
    // One look after the loop covers the three cases, since a flag set in one of them would still
    // be there.
    EXPECT_FALSE(server_messages("alice", "INBOX").at(0).flags.answered);
}

TEST_F(SendMail, CopyAlreadyInSentIsNotAppendedAgain) {
    // A server that files submitted mail itself already holds the copy.
    Account account = seed_account("alice");
    const std::string copy = raw_message("alice@example.test", "bob@example.test", "Inviata", "<filed@example.test>");
    peers_.deliver("alice", copy, "Sent");
    auto session = imap::connect_imap(account, MailPeers::password("alice"));
    ASSERT_TRUE(session) << session.error().full();
    Folder sent = stored_folder("alice", "Sent");

    // Called directly because the id must be known before the copy is delivered, whereas send_mail
    // makes a new id for each mail.
    auto filed = file_sent_copy(**session, account, sent, "<filed@example.test>", copy);
    ASSERT_TRUE(filed) << filed.error().full();
    EXPECT_EQ(*filed, SentCopy::already_present);
    EXPECT_EQ(server_messages("alice", "Sent").size(), 1u);

    // Changes the local object only. The role is checked before Sent is searched; otherwise this
    // call would find the copy and report already_present again.
    sent.role = FolderRole::archive;
    EXPECT_EQ(file_sent_copy(**session, account, sent, "<filed@example.test>", copy).error().full(),
              "Cartella Inviata non appartenente all'account mittente");
}

// The server's 250 to the data means the mail has left: a QUIT that breaks
// or goes unanswered changes nothing, and an unanswered one is waited for
// only briefly.
TEST_F(SendMail, AMailAcceptedBeforeQuitFailsIsSentFiledAndAnswered) {
    const MailMessage original = seed_original();
    EngineTimings timings;
    timings.quit_wait = 200ms;
    SyncEngine engine(timings);
    for (const char* recipient : {"quit-drop@example.test", "quit-silent@example.test"}) {
        SCOPED_TRACE(recipient);
        OutgoingMail mail = reply_to_bob(recipient);
        // A counter and not a bool, so that a second call would show.
        int told = 0;
        mail.on_accepted = [&] { ++told; };
        const auto started = std::chrono::steady_clock::now();
        auto outcome = engine.send_mail(store_, mail, original);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(outcome) << outcome.error().full();
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(outcome->warnings.empty()) << outcome->warnings.front();
        EXPECT_EQ(outcome->sent_copy, SentCopy::appended);
        // In the second round the original already has its flag from the first; setting it again
        // still counts as updated.
        EXPECT_EQ(outcome->answered, AnsweredUpdate::updated);
        EXPECT_FALSE(outcome->sent_copy_kept);
        EXPECT_TRUE(holds_message_id(server_messages("alice", "Sent"), outcome->message_id));
        // Far from the 30 s read time-out that an unanswered QUIT used to wait out.
        EXPECT_LT(took, 10s);
    }
    EXPECT_TRUE(server_messages("alice", "INBOX").at(0).flags.answered);
    EXPECT_TRUE(store_.load_pending_sent_copies()->empty());
}

// A copy that could not be filed is kept in the store, bytes and all; after
// a restart the account's next send files it with its own, and a sync then
// finds nothing left to file.
TEST_F(SendMail, ACopyThatCouldNotBeFiledIsKeptAndFiledOnceAfterARestart) {
    const MailMessage original = seed_original();
    std::string first_id;
    {
        // The block gives the write permission back at its end; without that the later send could
        // not file the kept copy either.
        ReadOnlyFolder tmp(unwritable_sent("alice"));
        auto outcome = engine_.send_mail(store_, reply_to_bob(), original);
        ASSERT_TRUE(outcome) << outcome.error().full();
        EXPECT_EQ(outcome->sent_copy, SentCopy::unconfirmed);
        EXPECT_TRUE(outcome->sent_copy_kept);
        first_id = outcome->message_id;
    }
    ASSERT_TRUE(server_messages("alice", "Sent").empty());

    // Reads the copy through a new connection to the same file, and a new engine is used below, so
    // nothing held in memory by the first pair can help.
    MailArchive restarted = reopened_store();
    auto kept = restarted.load_pending_sent_copies();
    ASSERT_TRUE(kept && kept->size() == 1u);
    EXPECT_EQ(kept->at(0).messageId, first_id);
    EXPECT_EQ(kept->at(0).subject, "Re: Domanda");
    EXPECT_EQ(kept->at(0).recipients, "bob@example.test");
    ASSERT_TRUE(kept->at(0).lastError);
    EXPECT_NE(kept->at(0).lastError->find("Copia in Inviata non confermata"), std::string::npos) << *kept->at(0).lastError;

    SyncEngine engine;
    OutgoingMail next = reply_to_bob();
    next.subject = "Altro";
    next.in_reply_to.reset();
    next.references.clear();
    auto outcome = engine.send_mail(restarted, next, std::nullopt);
    ASSERT_TRUE(outcome) << outcome.error().full();
    EXPECT_TRUE(outcome->warnings.empty()) << outcome->warnings.front();
    // Checked before the sync, so it is the send that must have filed the kept copy.
    EXPECT_TRUE(restarted.load_pending_sent_copies()->empty());
    auto summary = engine.sync_all_accounts(restarted);
    ASSERT_TRUE(summary && summary->errors.empty());
    auto sent = server_messages("alice", "Sent");
    // Two are the kept copy and the new mail's own; a sync that filed one of them again would make
    // three.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(holds_message_id(sent, first_id));
    EXPECT_TRUE(holds_message_id(sent, outcome->message_id));
}

// The sync files the kept copies: one whose earlier APPEND landed without the
// client learning it is found in Sent and not appended again.
TEST_F(SendMail, ASyncFilesKeptCopiesAndNeverOneTwice) {
    const Account account = seed_account("alice");
    const std::string landed = raw_message("alice@example.test", "bob@example.test", "Arrivata", "<landed@example.test>");
    const std::string lost = raw_message("alice@example.test", "bob@example.test", "Persa", "<lost@example.test>");
    peers_.deliver("alice", landed, "Sent");
    for (const auto& [id, raw] : {std::pair{"<landed@example.test>", landed}, std::pair{"<lost@example.test>", lost}}) {
        // Both entries are kept in the same form, without an error. Nothing in the store tells
        // which one has landed, so the sync has to find that out from Sent.
        ASSERT_TRUE(store_.keep_sent_copy({account.id, id, "Oggetto", "bob@example.test", utc_now(), std::nullopt, raw}));
    }
    auto summary = engine_.sync_all_accounts(store_);
    ASSERT_TRUE(summary && summary->errors.empty());
    EXPECT_TRUE(store_.load_pending_sent_copies()->empty());
    std::vector<std::string> ids;
    for (const auto& header : server_messages("alice", "Sent"))
        ids.push_back(std::string(**mime::first_header_value(header.header, "Message-ID")));
    // Sorting frees the check from the order of filing. A second copy of the landed message would
    // give a third id and fail the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"<landed@example.test>", "<lost@example.test>"}));
}

// The sync that files a copy kept at the send leaves the store's Sent equal
// to the server's: the copy once, then still once.
TEST_F(SendMail, TheSyncThatFilesAKeptCopyStoresItOnce) {
    const MailMessage original = seed_original();
    std::string kept_id;
    {
        // The guard ends with the block, so the first sync below can append the copy.
        ReadOnlyFolder cut(unwritable_sent("alice"));
        auto outcome = engine_.send_mail(store_, reply_to_bob(), original);
        ASSERT_TRUE(outcome) << outcome.error().full();
        ASSERT_TRUE(outcome->sent_copy_kept);
        kept_id = outcome->message_id;
    }
    MessageQuery in_sent;
    in_sent.folderId = stored_folder("alice", "Sent").id;
    // The first round would show a copy stored once when filed and once more when fetched; the
    // second would show one fetched again because the first sync did not count it as seen.
    for (const char* sync : {"the sync that files it", "the next one"}) {
        SCOPED_TRACE(sync);
        auto summary = engine_.sync_all_accounts(store_);
        ASSERT_TRUE(summary && summary->errors.empty());
        auto stored = store_.load_messages(in_sent);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), 1u);
        EXPECT_EQ(stored->at(0).messageId, kept_id);
    }
}

}  // namespace
}  // namespace quillery::testing
