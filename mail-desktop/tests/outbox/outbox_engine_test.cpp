// The outbox engine in MailApp on the test's clock: undo within the delay,
// claims at the due time, scheduled sends, failures and retries, refusals
// once a send has started, start-up recovery, the trusted staged paths and
// the decisions that keep a mail from being lost or sent twice.
#include "app/mail_app_options.h"
#include "outbox/outbox_paths.h"
#include "outbox/outbox_state.h"
#include "outbox_fixture.h"
#include "store/store_builders.h"

#include <deque>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;
using quillery::testing::exec;

// EXPECT is used here because the ASSERT macros return without a value and so only compile in
// functions returning void. The mails queued by these tests belong to account "a", so it must be
// stored first.
MailArchive store_with_account() {
    MailArchive store = memory_store();
    EXPECT_TRUE(store.upsert_account(sample_account("a")));
    return store;
}

// Joins a view harness, a one-account store and a recording transport. Time and background work
// move only when a test drives the manual executor, so a test can stop between a claim and its
// send.
struct OutboxShell {
    // Must stay declared above shell: members are initialised in declaration order, and shell's
    // options callback copies this pointer while shell is being built.
    std::shared_ptr<SendRecorder> transport = std::make_shared<SendRecorder>();
    ViewHarness shell{false, store_with_account(), [this](MailAppOptions& o) { o.transport = transport; }};

    OutboxShell() { shell.settle(); }
    AppParts& app() { return *shell.app; }
    ManualExecutor& clock() { return shell.manual; }
    // Returns the item as it was built, so a test can compare it with the row the engine changes
    // later. With the defaults the mail falls due 10 s after queueing.
    OutboxItem queue(const QueuedDraft& draft = {}) {
        OutboxItem item = queued_item(app(), draft);
        EXPECT_TRUE(app().shell.enqueue_outgoing(item));
        return item;
    }
    // The star unwraps the store's result and so expects the read to succeed; the optional left
    // over is empty when the row is gone. Tests that read a field need a second star and a row
    // that exists.
    std::optional<OutboxItem> row(const std::string& id) { return *app().store.outbox_item(id); }
    bool folder_exists(const std::string& id) { return std::filesystem::exists(app().shell.outbox_folder() / id); }
    // Lets due timers fire and runs the send jobs they start.
    void pass(std::chrono::milliseconds time) {
        // Advancing fires the timers that claim a due row, but the send job then waits for
        // run_all. Tests that want to see the sending status call advance alone. When several
        // mails are due, the tests call pass again for each further one.
        clock().advance(time);
        clock().run_all();
    }
    // Gives an empty text when no toast is up, so a comparison fails cleanly instead of reading
    // through a null.
    std::string toast() { return app().toast ? app().toast->text : ""; }
};

TEST(OutboxEngine, UndoWithinTheDelaySendsNothingAndReopensTheStoredState) {
    OutboxShell o;
    const OutboxItem item = o.queue({.files = {{"offerta.pdf", "%PDF"}}});
    ASSERT_TRUE(o.app().outbox.undo_send);
    EXPECT_EQ(o.app().outbox.undo_send->item_id, item.id);
    // No time has passed since queueing, so the difference is the whole delay. The bar's deadline
    // is on the steady clock, while the row's sendAt is compared with wall-clock time further
    // down.
    EXPECT_EQ(o.app().outbox.undo_send->deadline - o.app().executor.steady_now(), 10s);
    // One second before the deadline: the mail must still be unsent and open to undo.
    o.pass(9s);
    EXPECT_TRUE(o.transport->sent.empty());
    o.app().shell.undo_outbox_send(item.id);
    EXPECT_FALSE(o.row(item.id));
    EXPECT_FALSE(o.app().outbox.undo_send);
    // ASSERT rather than EXPECT, because the next lines index the first composer.
    ASSERT_EQ(o.shell.composers.size(), 1u);
    EXPECT_EQ(o.shell.composers[0].kind, ComposerKind::Draft);
    EXPECT_EQ(o.shell.composers[0].account_id, "a");
    EXPECT_EQ(o.shell.composers[0].state_json, item.composer);
    EXPECT_TRUE(o.folder_exists(item.id));  // the reopened state lists its copies
    // Runs well past the original due time, 69 s after queueing, to show that no leftover timer
    // sends the undone mail.
    o.pass(60s);
    EXPECT_TRUE(o.transport->sent.empty());
}

// A reload that read the store just before a mail was queued (the composer's
// last draft save asks for one) finishes after it: its old list must not take
// the mail off the page nor the undo-send bar off the window.
TEST(OutboxEngine, AReloadReadBeforeTheMailWasQueuedLeavesTheBarAndTheListAlone) {
    auto transport = std::make_shared<SendRecorder>();
    // Declared before the harness so that it is destroyed after it: the to_ui callback given to
    // the harness holds a reference to this queue.
    std::deque<std::function<void()>> ui;  // what background work posts back, run when the test says
    ViewHarness shell(false, store_with_account(), [&](MailAppOptions& o) {
        o.transport = transport;
        // Background work runs inside the call that posts it, so a reload reads the store at once
        // and only the delivery of its result is held back.
        o.executor.background = [](std::function<void()> fn) { fn(); };
        o.executor.to_ui = [&ui](std::function<void()> fn) { ui.push_back(std::move(fn)); };
    });
    auto run_ui = [&] {
        while (!ui.empty()) {
            // Each callback is taken off the queue before it runs. Whatever it posts is appended,
            // and the loop goes on until that has run too.
            auto fn = std::move(ui.front());
            ui.pop_front();
            fn();
        }
    };
    // Runs what start-up posted, so it does not mix with the reload under test.
    run_ui();
    AppParts& app = *shell.app;
    app.shell.reload_data();  // reads the store now; its result waits on the UI queue
    const OutboxItem item = queued_item(app, {.delay = 10s});
    // The order matters: the reload has already read a store without this mail, and its result is
    // delivered only by the run_ui below.
    ASSERT_TRUE(app.shell.enqueue_outgoing(item));
    run_ui();
    ASSERT_TRUE(app.outbox.undo_send);
    EXPECT_EQ(app.outbox.undo_send->item_id, item.id);
    ASSERT_EQ(app.outbox.items.size(), 1u);
    EXPECT_EQ(app.outbox.items[0].id, item.id);
    // An outdated result must still end the reload, or the flag would stay set.
    EXPECT_FALSE(app.reload_running);
}

TEST(OutboxEngine, ADueItemIsClaimedSentAndRemovedWithItsFolderAndDraft) {
    OutboxShell o;
    // The draft is linked to the queued mail through draft_id; once the mail is sent, its status
    // is expected to go from opened to sent.
    AgentDraft draft;
    draft.id = new_uuid();
    draft.accountId = "a";
    draft.agentName = "Tu";
    draft.status = DraftStatus::opened;
    ASSERT_TRUE(o.app().store.upsert_agent_draft(draft));
    // Warnings do not make the send fail: the row still goes away, and both texts are appended to
    // the success toast.
    o.transport->warnings = {"Email inviata; copia non salvata", "Email inviata; flag non impostato"};
    const OutboxItem item = o.queue({.files = {{"offerta.pdf", "%PDF-1"}, {"note.txt", "ciao"}}, .draft_id = draft.id});
    // One millisecond short of the default 10 s. The next advance reaches the due time without
    // running the job, so the row can be seen as sending.
    o.clock().advance(9'999ms);
    EXPECT_EQ((*o.row(item.id)).status, OutboxStatus::queued);
    o.clock().advance(1ms);
    EXPECT_EQ((*o.row(item.id)).status, OutboxStatus::sending);
    // The bar goes away at the claim, before the send job has run, because undo is refused from
    // then on.
    EXPECT_FALSE(o.app().outbox.undo_send);
    EXPECT_TRUE(o.app().outbox.sending);
    o.clock().run_all();
    ASSERT_EQ(o.transport->sent.size(), 1u);
    const OutgoingMail& sent = o.transport->sent[0].mail;
    EXPECT_EQ(sent.account_id, "a");
    EXPECT_EQ(sent.subject, "Preventivo");
    EXPECT_EQ(sent.html_body, "<div>Ecco il preventivo.</div>");
    ASSERT_EQ(sent.attachments.size(), 2u);
    EXPECT_EQ(sent.attachments[0].name, "offerta.pdf");
    EXPECT_EQ(sent.attachments[0].mime_type, "application/pdf");
    EXPECT_EQ(sent.attachments[0].data, "%PDF-1");
    EXPECT_EQ(sent.attachments[1].mime_type, "text/plain");
    EXPECT_FALSE(o.row(item.id));
    EXPECT_FALSE(o.folder_exists(item.id));
    EXPECT_EQ((*o.app().store.load_agent_drafts(std::nullopt))[0].status, DraftStatus::sent);
    EXPECT_EQ(o.toast(), "Messaggio inviato · Email inviata; copia non salvata · Email inviata; flag non impostato");
    EXPECT_FALSE(o.app().outbox.sending);
}

TEST(OutboxEngine, OnlyAnAnswerHandsItsOriginalToTheTransport) {
    OutboxShell o;
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    ASSERT_TRUE(o.app().store.upsert_folder(inbox));
    const MailMessage original = sample_message(inbox, 1);
    ASSERT_TRUE(o.app().store.upsert_messages({original}));
    // Both mails name the same stored original, so only their kind can explain why one send
    // carries it and the other does not.
    o.queue({.delay = 0ms, .kind = ComposerKind::Reply, .original_id = original.id, .in_reply_to = "<o@esempio.it>"});
    o.queue({.delay = 0ms, .kind = ComposerKind::Forward, .original_id = original.id});
    o.pass(0ms);
    o.pass(0ms);
    ASSERT_EQ(o.transport->sent.size(), 2u);
    ASSERT_TRUE(o.transport->sent[0].answered);
    EXPECT_EQ(o.transport->sent[0].answered->id, original.id);
    EXPECT_FALSE(o.transport->sent[1].answered);
}

TEST(OutboxEngine, AScheduledItemWaitsInMinuteStepsAndLeavesAtItsTime) {
    OutboxShell o;
    const OutboxItem item = o.queue({.delay = 3h, .scheduled = true});
    // The undo bar belongs to the short delay; a scheduled mail gets none, however far off it is.
    EXPECT_FALSE(o.app().outbox.undo_send);
    EXPECT_TRUE(o.toast().starts_with("Partirà ")) << o.toast();
    // 179 passes of one minute plus 59,999 ms end one millisecond before the three hours are up,
    // so the final 1 ms is what makes the mail due.
    for (int minute = 0; minute < 179; ++minute) {
        o.pass(60s);
        ASSERT_LE(o.clock().pending_timers(), 2u);  // the wake-up and at most the toast's hiding
    }
    o.pass(59'999ms);
    EXPECT_TRUE(o.transport->sent.empty());
    o.pass(1ms);
    ASSERT_EQ(o.transport->sent.size(), 1u);
    EXPECT_FALSE(o.row(item.id));
    EXPECT_EQ(o.toast(), "Messaggio programmato inviato");
}

TEST(OutboxEngine, ItemsDueTogetherLeaveOneAfterAnotherInSendOrder) {
    // Queued with delays of 2 s, 1 s and 3 s, so queueing order and due order differ and the
    // assertions can tell which one decides.
    OutboxShell o;
    const OutboxItem second = o.queue({.subject = "secondo", .delay = 2s});
    const OutboxItem first = o.queue({.subject = "primo", .delay = 1s});
    const OutboxItem third = o.queue({.subject = "terzo", .delay = 3s});
    EXPECT_EQ(o.app().outbox.undo_send->item_id, third.id);  // the bar follows the newest
    // Makes all three overdue at once, yet only one job may be pending. The run_all below finishes
    // the first send, and each pass(0ms) after it lets one more go.
    o.clock().advance(5s);
    EXPECT_EQ(o.clock().pending_work(), 1u);  // one send in flight
    o.clock().run_all();
    o.pass(0ms);
    o.pass(0ms);
    ASSERT_EQ(o.transport->sent.size(), 3u);
    EXPECT_EQ(o.transport->sent[0].mail.subject, "primo");
    EXPECT_EQ(o.transport->sent[1].mail.subject, "secondo");
    EXPECT_EQ(o.transport->sent[2].mail.subject, "terzo");
    for (const auto* item : {&first, &second, &third}) EXPECT_FALSE(o.row(item->id));
}

TEST(OutboxEngine, NoDelayShowsNoBarAndSendsOnTheNextTurn) {
    OutboxShell o;
    o.queue({.delay = 0ms});
    EXPECT_FALSE(o.app().outbox.undo_send);
    o.pass(0ms);
    EXPECT_EQ(o.transport->sent.size(), 1u);
}

TEST(OutboxEngine, AFailedSendStaysWithItsErrorUntilRetried) {
    OutboxShell o;
    o.transport->error = "Server SMTP non raggiungibile";
    const OutboxItem item = o.queue({.delay = 0ms, .files = {{"a.txt", "a"}}});
    o.pass(0ms);
    const OutboxItem failed = *o.row(item.id);
    EXPECT_EQ(failed.status, OutboxStatus::failed);
    EXPECT_EQ(failed.error, "Server SMTP non raggiungibile");
    EXPECT_EQ(o.toast(), "Invio non riuscito: Server SMTP non raggiungibile · Il messaggio è in «In uscita».");
    EXPECT_TRUE(o.folder_exists(item.id));
    // The recorder lists failed attempts too, so the single entry is the attempt that failed; an
    // automatic retry in these ten minutes would add a second one.
    o.pass(10min);
    EXPECT_EQ(o.transport->sent.size(), 1u);  // a failed row never leaves by itself

    o.transport->error.reset();
    // Moves the clock away from the original send time, so that the sendAt check below proves the
    // retry stamped a new one.
    o.clock().advance(1h);
    o.app().shell.send_outbox_now(item.id);
    const OutboxItem requeued = *o.row(item.id);
    EXPECT_EQ(requeued.status, OutboxStatus::queued);
    // Requeueing clears the old error, so a waiting row does not go on showing the last failure.
    EXPECT_FALSE(requeued.error);
    // The stored time has millisecond precision, so the clock's value is cut to the same precision
    // before comparing.
    EXPECT_EQ(requeued.sendAt, std::chrono::time_point_cast<std::chrono::milliseconds>(o.app().executor.utc_now()));
    o.pass(0ms);
    EXPECT_EQ(o.transport->sent.size(), 2u);
    EXPECT_FALSE(o.row(item.id));
}

TEST(OutboxEngine, OnceClaimedTheItemCanNeitherBeUndoneNorDiscarded) {
    OutboxShell o;
    const OutboxItem item = o.queue({.delay = 1s});
    // Only advance is called: the row is claimed while its job still waits, which is the window in
    // which undo, discard and send-now must change nothing.
    o.clock().advance(1s);
    ASSERT_EQ((*o.row(item.id)).status, OutboxStatus::sending);
    o.app().shell.undo_outbox_send(item.id);
    EXPECT_EQ(o.toast(), "Troppo tardi: il messaggio sta già partendo.");
    o.app().shell.remove_outbox_item(item.id);
    o.app().shell.send_outbox_now(item.id);
    EXPECT_EQ((*o.row(item.id)).status, OutboxStatus::sending);
    EXPECT_TRUE(o.shell.composers.empty());
    // The pending job then completes as if nothing had been asked: one send, and the row is
    // removed.
    o.clock().run_all();
    EXPECT_EQ(o.transport->sent.size(), 1u);
    EXPECT_FALSE(o.row(item.id));
}

TEST(OutboxEngine, DiscardDeletesTheRowAndItsFolder) {
    OutboxShell o;
    const OutboxItem item = o.queue({.delay = 1min, .files = {{"a.txt", "a"}}});
    o.app().shell.remove_outbox_item(item.id);
    EXPECT_FALSE(o.row(item.id));
    EXPECT_FALSE(o.folder_exists(item.id));
    EXPECT_FALSE(o.app().outbox.undo_send);
    EXPECT_EQ(o.toast(), "Messaggio eliminato dalla coda");
    // Goes beyond the one-minute delay, so a timer that outlived the discard would show up as a
    // send.
    o.pass(2min);
    EXPECT_TRUE(o.transport->sent.empty());
}

TEST(OutboxEngine, AStoredPathOutsideTheItemFolderFailsTheItem) {
    OutboxShell o;
    // A real file with content, so the cases that point straight at it or link to it cannot fail
    // merely because nothing is there.
    const auto secret = o.app().paths.data_dir / "segreto.txt";
    std::ofstream(secret) << "riservato";
    struct Case {
        const char* what;
        // Builds the path from the item, because some cases need the item's own folder.
        std::function<std::string(const OutboxItem&)> path;
    };
    const std::vector<Case> cases{
        {"outside the outbox", [&](const OutboxItem&) { return secret.string(); }},
        {"climbing out of the item folder",
         [&](const OutboxItem& item) { return (o.app().shell.outbox_folder() / item.id / ".." / ".." / "segreto.txt").string(); }},
        {"another item's folder",
         [&](const OutboxItem&) { return (o.app().shell.outbox_folder() / new_uuid() / "0-a.txt").string(); }},
        {"a link in the item folder",
         [&](const OutboxItem& item) {
             // The link's own path lies inside the item folder, so comparing path texts would
             // accept it; only resolving it shows that it leads elsewhere. The folder already
             // exists because the item was built with a staged file.
             const auto link = o.app().shell.outbox_folder() / item.id / "0-link.txt";
             std::filesystem::create_symlink(secret, link);
             return link.string();
         }},
    };
    for (const Case& c : cases) {
        OutboxItem item = queued_item(o.app(), {.delay = 0ms, .files = {{"a.txt", "a"}}});
        // Rewrites the stored mail before queueing: parse, swap the path, serialise again. The
        // attachment keeps its name, which is why each case expects an error naming a.txt.
        QueuedMail mail = *queued_mail_from_json(item.mail);
        mail.attachments[0].path = c.path(item);
        item.mail = *queued_mail_to_json(mail);
        ASSERT_TRUE(o.app().shell.enqueue_outgoing(item));
        o.pass(0ms);
        const OutboxItem failed = *o.row(item.id);
        EXPECT_EQ(failed.status, OutboxStatus::failed) << c.what;
        EXPECT_TRUE(failed.error->starts_with("Allegato non trovato: a.txt: ")) << c.what << ": " << *failed.error;
    }
    // Checked after all the cases: an item with a refused path fails before the transport is
    // reached, so no mail goes out without its attachment.
    EXPECT_TRUE(o.transport->sent.empty());

    // Mail text that cannot be read gets an error of its own, distinct from the attachment one.
    OutboxItem unreadable = queued_item(o.app(), {.delay = 0ms});
    unreadable.mail = "";
    ASSERT_TRUE(o.app().shell.enqueue_outgoing(unreadable));
    o.pass(0ms);
    EXPECT_TRUE((*o.row(unreadable.id)).error->starts_with("Messaggio in coda illeggibile: "));
}

TEST(OutboxEngine, AStoreThatRefusesTheRowKeepsTheDraftAndReportsTheError) {
    OutboxShell o;
    AgentDraft draft;
    draft.id = new_uuid();
    draft.accountId = "a";
    draft.agentName = "Tu";
    ASSERT_TRUE(o.app().store.upsert_agent_draft(draft));
    // RAISE(ABORT) makes SQLite reject the insert with this message, and the toast is expected to
    // pass the message on.
    ASSERT_TRUE(exec(o.app().store, "CREATE TRIGGER refuse BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    const OutboxItem item = queued_item(o.app(), {});
    EXPECT_FALSE(o.app().shell.enqueue_outgoing(item, draft));
    EXPECT_EQ(o.toast(), "Messaggio non messo in coda: disco pieno");
    EXPECT_FALSE(o.app().outbox.undo_send);
    // The draft is given up only once the row is stored; until then it is the copy the user can go
    // back to.
    EXPECT_EQ((*o.app().store.load_agent_drafts(std::nullopt))[0].status, DraftStatus::pending);

    ASSERT_TRUE(exec(o.app().store, "DROP TRIGGER refuse"));
    // The same item, id included, is accepted on the second try, so a refused attempt does not
    // block a later one.
    EXPECT_TRUE(o.app().shell.enqueue_outgoing(item, draft));
    EXPECT_EQ((*o.app().store.load_agent_drafts(std::nullopt))[0].status, DraftStatus::discarded);
}

TEST(OutboxEngine, ASentMailWhoseRowCannotBeDeletedIsNeverSentAgain) {
    OutboxShell o;
    // Blocks deletes only. Updates still work, so the engine can mark the row it cannot remove.
    ASSERT_TRUE(exec(o.app().store, "CREATE TRIGGER keep BEFORE DELETE ON outbox BEGIN SELECT RAISE(ABORT, 'bloccato'); END"));
    const OutboxItem item = o.queue({.delay = 0ms});
    o.pass(0ms);
    ASSERT_EQ(o.transport->sent.size(), 1u);
    EXPECT_EQ(o.toast(), "Messaggio inviato");
    const OutboxItem kept = *o.row(item.id);
    // Failed is the resting state here because failed rows do not leave by themselves; a row put
    // back to queued would be sent a second time.
    EXPECT_EQ(kept.status, OutboxStatus::failed);
    EXPECT_EQ(kept.error, "Messaggio già inviato: eliminalo da «In uscita» senza riprovarlo.");
    o.pass(10min);
    o.app().recover_outbox();  // as at the next start
    // Recovery must keep this text: the message for interrupted sends would invite a retry of a
    // mail that has already left.
    EXPECT_EQ((*o.row(item.id)).error, kept.error);
    o.pass(10min);
    EXPECT_EQ(o.transport->sent.size(), 1u);
}

TEST(OutboxEngine, AClaimThatKeepsFailingBacksOffUpToAMinute) {
    OutboxShell o;
    // The condition limits the trigger to the claim itself, so queueing the mail still works.
    ASSERT_TRUE(exec(o.app().store, "CREATE TRIGGER busy BEFORE UPDATE ON outbox WHEN NEW.status = 'sending' "
                                    "BEGIN SELECT RAISE(ABORT, 'occupato'); END"));
    o.queue({.delay = 0ms});
    o.clock().advance(0ms);  // the first claim fails
    // The wait doubles from 1 s to 32 s; the next step would be 64 s and is capped at 60 s, where
    // it stays.
    for (const auto wait : {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
        EXPECT_EQ(o.app().outbox.claim_backoff, wait);
        // The generation grows when the timer is armed again. Unchanged one millisecond before the
        // wait ends means no early wake-up; larger one millisecond later means the claim was tried
        // and the next wait began.
        const std::uint64_t armed = o.app().outbox.generation;
        o.clock().advance(wait - 1ms);
        EXPECT_EQ(o.app().outbox.generation, armed) << "woke early, waiting " << wait.count();
        o.clock().advance(1ms);
        EXPECT_GT(o.app().outbox.generation, armed);
    }
    ASSERT_TRUE(exec(o.app().store, "DROP TRIGGER busy"));
    // The loop's last failed claim armed another 60 s wait, so a full minute must pass before the
    // claim can succeed. Success then resets the backoff to zero.
    o.pass(60s);
    EXPECT_EQ(o.transport->sent.size(), 1u);
    EXPECT_EQ(o.app().outbox.claim_backoff, 0ms);
}

TEST(OutboxEngine, RecoveryFailsInterruptedSendsAndRemovesFoldersWithoutARow) {
    OutboxShell o;
    const OutboxItem sending = o.queue({.delay = 1h, .files = {{"a.txt", "a"}}});
    const OutboxItem queued = o.queue({.delay = 1h, .files = {{"b.txt", "b"}}});
    // Claims straight in the store, so no send job exists: the state a program leaves when it ends
    // after the claim. The hour-long delays keep both mails from falling due meanwhile.
    ASSERT_TRUE(*o.app().store.claim_outbox_item(sending.id));
    const auto outbox = o.app().shell.outbox_folder();
    // Named like an item's folder but with no row behind it, and not empty, so removal has to be
    // recursive.
    const std::string orphan = new_uuid();
    std::filesystem::create_directories(outbox / orphan / "dentro");
    std::ofstream(outbox / "nota.txt") << "file";
    std::filesystem::create_directories(o.app().paths.data_dir / "fuori");
    // A link to a directory outside the outbox: clean-up must not follow it and delete what it
    // points to.
    std::filesystem::create_directory_symlink(o.app().paths.data_dir / "fuori", outbox / "collegamento");

    o.app().recover_outbox();
    const OutboxItem interrupted = *o.row(sending.id);
    EXPECT_EQ(interrupted.status, OutboxStatus::failed);
    EXPECT_EQ(interrupted.error, "Invio interrotto: controlla nella cartella Inviata se è partito prima di riprovare.");
    EXPECT_EQ((*o.row(queued.id)).status, OutboxStatus::queued);
    EXPECT_FALSE(std::filesystem::exists(outbox / orphan));
    // The failed item keeps its folder, since a retry needs the staged copies.
    EXPECT_TRUE(o.folder_exists(sending.id));
    EXPECT_TRUE(o.folder_exists(queued.id));
    EXPECT_TRUE(std::filesystem::exists(outbox / "nota.txt"));
    EXPECT_TRUE(std::filesystem::exists(o.app().paths.data_dir / "fuori"));
}

TEST(OutboxEngine, ARestartSendsWhatFellDueAndNeverResendsAnInterruptedItem) {
    MailArchive store = store_with_account();
    // Shared by both harnesses, so the final count covers the sends of both runs.
    auto transport = std::make_shared<SendRecorder>();
    std::string due_id, interrupted_id;
    {
        // The inner scope stands for the first run. Its clock is not advanced after queueing, so
        // neither mail leaves, and closing the scope destroys the harness with its timers.
        ViewHarness first(false, store, [&](MailAppOptions& o) { o.transport = transport; });
        first.settle();
        const OutboxItem due = queued_item(*first.app, {.delay = 1s});
        due_id = due.id;
        ASSERT_TRUE(first.app->shell.enqueue_outgoing(due));
        const OutboxItem cut = queued_item(*first.app, {.delay = 0ms});
        interrupted_id = cut.id;
        ASSERT_TRUE(first.app->shell.enqueue_outgoing(cut));
        ASSERT_TRUE(*store.claim_outbox_item(cut.id));  // the program ends mid-send
    }
    ViewHarness second(false, store, [&](MailAppOptions& o) { o.transport = transport; });
    second.settle();
    // Two seconds cover the one-second delay left from the first run. The only send must be that
    // mail; the interrupted one ends as failed.
    second.manual.advance(2s);
    second.manual.run_all();
    ASSERT_EQ(transport->sent.size(), 1u);
    EXPECT_FALSE(*store.outbox_item(due_id));
    EXPECT_EQ((**store.outbox_item(interrupted_id)).status, OutboxStatus::failed);
}

}  // namespace
}  // namespace quillery::test
