// The outbox page and the undo-send bar in the main window, found by element
// id: rows, statuses and buttons per item state, the empty card, the bar's
// countdown and placement, with pictures in the light and dark appearance.
#include "app/mail_app_options.h"
#include "outbox/outbox_page.h"
#include "outbox/undo_send_bar.h"
#include "outbox_fixture.h"
#include "qui/app.h"
#include "qui/testing.h"
#include "theme/theme.h"

#include <QDir>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Builds an item in memory without storing it. The new id matters because rows and buttons are
// looked up by element ids that end in it. The default account "a" is the one the window's store
// is seeded with, so passing another id gives an item whose account does not exist.
OutboxItem row(std::string subject, OutboxStatus status, bool scheduled, std::optional<std::string> error,
               std::chrono::minutes ahead, std::string account = "a") {
    OutboxItem item;
    item.id = new_uuid();
    item.accountId = std::move(account);
    item.sendAt = utc_now() + ahead;
    item.createdAt = utc_now();
    item.scheduled = scheduled;
    item.status = status;
    item.error = std::move(error);
    item.subject = std::move(subject);
    item.recipients = "Luca, anna@esempio.it";
    return item;
}

// Gives a test the app and a window of 1280 by 820 already on the outbox page. The items go in
// twice, into the store for the buttons to act on and into the app's list for the page to draw.
struct OutboxWindow {
    explicit OutboxWindow(bool dark = false, std::vector<OutboxItem> items = {}, float sidebar = 260)
        : harness(false, seeded(items), [dark, sidebar](MailAppOptions& o) {
              o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
              o.preferences.sidebar_width = sidebar;
              o.transport = std::make_shared<SendRecorder>();
          }),
          window(harness.app->root, {1280, 820}) {
        // Start-up has to be over before the list is set, or its own view of the outbox could come
        // after the snapshot and replace it.
        harness.settle();
        // As a snapshot taken while a send runs: recovery at start has turned stored sends into failures.
        app().set_outbox_items(items);
        app().shell.navigate(Section::of(Section::Kind::Outbox));
        window.draw();
    }
    // Static because it runs while the harness is still being built, when no member can be used
    // yet. It reports with EXPECT since gtest's ASSERT macros need a function that returns void.
    static MailArchive seeded(const std::vector<OutboxItem>& items) {
        MailArchive store = memory_store();
        Account account = sample_account("a");
        account.colorHex = "#2F7DF6";
        EXPECT_TRUE(store.upsert_account(account));
        // An item whose account is not in the store must be accepted as well, as one test passes
        // the account id "sparito".
        for (const OutboxItem& item : items) EXPECT_TRUE(store.insert_outbox_item(item));
        return store;
    }
    AppParts& app() { return *harness.app; }
    // Writes the picture to an "artefacts" folder under the working directory, which mkpath
    // creates if needed and accepts if it is there. A repeated name leads to the same path, so
    // names carry the appearance they show.
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    // Must stay declared before the window: members are built in this order and the window's
    // initialiser reads harness.app. Teardown runs the other way round, so the window goes while
    // its app still exists.
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(OutboxPage, AnEmptyOutboxShowsTheEmptyCard) {
    OutboxWindow w;
    ASSERT_TRUE(w.window.find("outbox-page"));
    ASSERT_TRUE(w.window.find("outbox-empty"));
    EXPECT_FALSE(w.window.find("outbox-list"));
    EXPECT_DOUBLE_EQ(w.window.bounds("outbox-empty")->height(), 260);
    w.keep_png("outbox-empty-light");
}

TEST(OutboxPage, EachStateShowsItsStatusAndButtons) {
    // The order is tied to the expected list below, which is matched by index. The five rows are a
    // scheduled mail, a queued one with a blank subject, one being sent for an account that is
    // gone, a failure with an error text and a failure without.
    const std::vector<OutboxItem> items{
        row("Invito alla riunione", OutboxStatus::queued, true, std::nullopt, 180min),
        row("   ", OutboxStatus::queued, false, std::nullopt, 1min),
        row("Fattura", OutboxStatus::sending, false, std::nullopt, 2min, "sparito"),
        row("Preventivo", OutboxStatus::failed, false, std::string("Server SMTP non raggiungibile: connessione rifiutata"), 3min),
        row("Senza errore", OutboxStatus::failed, false, std::nullopt, 4min),
    };
    // The appearance is a preference given at construction, so the two themes need a window each.
    // The items are shared, and their ids stay the same in both rounds.
    for (const bool dark : {false, true}) {
        OutboxWindow w(dark, items);
        ASSERT_TRUE(w.window.find("outbox-list"));
        ASSERT_EQ(w.app().outbox.items.size(), items.size());
        struct Expect {
            const char* send_label;  // none: no buttons
            const char* status;
        };
        // The scheduled row has a null status because its text goes on after "Partirà " and is
        // checked by its beginning further down. A null send label stands for a row without
        // buttons, here the mail already being sent.
        const std::vector<Expect> expected{{"Invia ora", nullptr}, {"Invia ora", "Sta per partire"},
                                           {nullptr, "Invio in corso…"},
                                           {"Riprova", "Server SMTP non raggiungibile: connessione rifiutata"},
                                           {"Riprova", "Non inviato"}};
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& id = items[i].id;
            ASSERT_TRUE(w.window.find("outbox-row-" + id)) << i;
            const bool buttons = expected[i].send_label != nullptr;
            // Comparing presence with the flag tests both directions: the three buttons must exist
            // on four of the rows and must be missing on the row being sent.
            for (const char* word : {"discard", "edit", "send"})
                EXPECT_EQ(w.window.find(std::string("outbox-") + word + "-" + id) != nullptr, buttons) << i << word;
            if (buttons) {
                // Queued and failed rows share the same button id, so just the accessible name
                // tells "Invia ora" from "Riprova".
                EXPECT_EQ(w.window.find("outbox-send-" + id)->interactivity().accessible_name.toStdString(),
                          expected[i].send_label);
            }
            // The status is computed straight from the item rather than read off the page, so this
            // checks the wording and not its drawing.
            const OutboxRowStatus status = outbox_row_status(items[i], current_theme());
            if (expected[i].status) {
                EXPECT_EQ(status.text, expected[i].status) << i;
            }
        }
        const OutboxRowStatus scheduled = outbox_row_status(items[0], current_theme());
        EXPECT_EQ(scheduled.icon, "clock");
        EXPECT_TRUE(scheduled.text.starts_with("Partirà ")) << scheduled.text;
        EXPECT_EQ(scheduled.color, current_theme().accent);
        EXPECT_EQ(outbox_row_status(items[3], current_theme()).color, current_theme().warning);
        w.keep_png(dark ? "outbox-page-dark" : "outbox-page-light");
    }
}

TEST(OutboxPage, AMailTheServerAcceptedOffersOnlyItsRemoval) {
    // The stored status is failed, yet acceptedAt says the server took the mail. That one field is
    // what turns the row from a failure to retry into a mail that has gone out.
    OutboxItem sent = row("Verbale", OutboxStatus::failed, false, sent_without_copy_text(), 1min);
    sent.acceptedAt = utc_now();
    const OutboxItem failed = row("Preventivo", OutboxStatus::failed, false, std::string("Server SMTP non raggiungibile"), 2min);
    OutboxWindow dark(true, {sent, failed});
    dark.keep_png("outbox-sent-row-dark");
    // The light window is built after the dark one and takes the lookups and the click. Each
    // window was seeded with its own store, so the removal below is checked in the store of the
    // window that was clicked.
    OutboxWindow w(false, {sent, failed});
    w.keep_png("outbox-sent-row-light");
    const OutboxRowStatus status = outbox_row_status(sent, current_theme());
    EXPECT_EQ(status.icon, "checkmark.circle");
    EXPECT_EQ(status.text, sent_without_copy_text());
    EXPECT_TRUE(w.window.find("outbox-discard-" + sent.id));
    // Editing or sending again would give the recipients a second copy of a mail the server has
    // already accepted.
    EXPECT_FALSE(w.window.find("outbox-edit-" + sent.id));
    EXPECT_FALSE(w.window.find("outbox-send-" + sent.id));
    w.window.click("outbox-discard-" + sent.id);
    // The lookup result has two layers: the first star opens the result of the query, and what is
    // inside is an optional that is empty when the item is gone. Reading a field of a stored item
    // therefore takes two stars.
    EXPECT_FALSE(*w.app().store.outbox_item(sent.id));
}

// A sent mail whose Sent copy is still to be filed has a row that says so,
// with the last filing error when there was one, and no button: there is
// nothing to send again.
TEST(OutboxPage, ASentMailWhoseCopyWaitsSaysSoWithoutButtons) {
    // The message id names the row's element, so the second copy needs an id of its own. The empty
    // optional is the last filing error, which the second copy fills in.
    const PendingSentCopy waiting{"a", "<attesa@esempio.it>", "Verbale", "Luca <luca@esempio.it>", utc_now(),
                                  std::nullopt, "Subject: Verbale\r\n\r\n"};
    PendingSentCopy retried = waiting;
    retried.messageId = "<ritentata@esempio.it>";
    retried.sentAt += 1s;
    retried.lastError = "Tempo massimo dell'operazione scaduto";
    for (const bool dark : {false, true}) {
        OutboxWindow w(dark);
        for (const PendingSentCopy& copy : {waiting, retried}) ASSERT_TRUE(w.app().store.keep_sent_copy(copy));
        // The copies were written to the store behind the app's back, so the app has to reload,
        // finish that work and draw again, in this order, before the rows can be found.
        w.app().shell.reload_data();
        w.harness.settle();
        w.window.draw();
        ASSERT_EQ(w.app().outbox.sent_copies.size(), 2u);
        EXPECT_FALSE(w.window.find("outbox-empty")) << "a waiting copy is something in the outbox";
        ASSERT_TRUE(w.window.find("outbox-list"));
        for (const PendingSentCopy& copy : {waiting, retried}) {
            ASSERT_TRUE(w.window.find("outbox-copy-" + copy.messageId)) << copy.messageId;
            for (const char* word : {"discard", "edit", "send"})
                EXPECT_FALSE(w.window.find(std::string("outbox-") + word + "-" + copy.messageId)) << word;
        }
        // Without a filing error the text just promises the next sync; with one, the error is put
        // in brackets before the promise of a new attempt.
        const OutboxRowStatus plain = sent_copy_status(waiting, current_theme());
        EXPECT_EQ(plain.icon, "checkmark.circle");
        EXPECT_EQ(plain.text, "Inviato: la copia in Inviata sarà salvata alla prossima sincronizzazione.");
        EXPECT_EQ(sent_copy_status(retried, current_theme()).text,
                  "Inviato; copia in Inviata non ancora salvata (Tempo massimo dell'operazione scaduto): nuovo "
                  "tentativo alla prossima sincronizzazione.");
        w.window.advance_clock(1s);  // past the page's fade-in, so the picture shows the rows
        w.keep_png(dark ? "outbox-copy-rows-dark" : "outbox-copy-rows-light");
    }
}

TEST(OutboxPage, ButtonsActOnTheirItem) {
    const std::vector<OutboxItem> items{row("Uno", OutboxStatus::queued, true, std::nullopt, 60min),
                                        row("Due", OutboxStatus::failed, false, std::string("x"), 61min),
                                        row("Tre", OutboxStatus::queued, true, std::nullopt, 62min)};
    OutboxWindow w(false, items);
    // A retry puts the failed item back in the queue. The status is read before the harness runs
    // on, so it is still queued and not yet sending.
    w.window.click("outbox-send-" + items[1].id);
    EXPECT_EQ((**w.app().store.outbox_item(items[1].id)).status, OutboxStatus::queued);
    w.window.click("outbox-discard-" + items[2].id);
    EXPECT_FALSE(*w.app().store.outbox_item(items[2].id));
    w.window.click("outbox-edit-" + items[0].id);
    // Editing takes the item out of the store and opens it as a draft, so the old version cannot
    // go out while the new one is being written.
    EXPECT_FALSE(*w.app().store.outbox_item(items[0].id));
    ASSERT_EQ(w.harness.composers.size(), 1u);
    EXPECT_EQ(w.harness.composers[0].kind, ComposerKind::Draft);
}

TEST(UndoSendBar, CountsDownRoundingUpAndThenWaitsWithoutButtons) {
    // Part of a second counts as a whole one: 4200 ms shows 5 and 1001 ms shows 2, while exactly 1
    // s stays 1 and zero stays 0.
    const std::vector<std::pair<std::chrono::nanoseconds, std::int64_t>> cases{
        {4200ms, 5}, {300ms, 1}, {1s, 1}, {1001ms, 2}, {0ns, 0}};
    for (const auto& [left, shown] : cases) EXPECT_EQ(undo_countdown_seconds(left), shown) << left.count();

    OutboxWindow w;
    const OutboxItem item = queued_item(w.app(), {.delay = 10s});
    ASSERT_TRUE(w.app().shell.enqueue_outgoing(item));
    // The deadline is overwritten to make the label predictable: 4200 ms left must read "Invio tra
    // 5 s", whatever the ten second delay had come to.
    w.app().outbox.undo_send->deadline = w.app().executor.steady_now() + 4200ms;
    // A toast would lift the bar from 20 to 72 px above the window's bottom edge, so it is cleared
    // before the bar is measured. The state was changed directly, hence the explicit redraw.
    w.app().toast.reset();
    w.app().shell.redraw();
    ASSERT_TRUE(w.window.find("undo-send"));
    EXPECT_EQ(w.window.find("undo-send")->interactivity().accessible_name.toStdString(), "Invio tra 5 s");
    EXPECT_TRUE(w.window.find("undo-send-button"));
    EXPECT_TRUE(w.window.find("undo-send-now"));
    const QRectF layer = *w.window.bounds("undo-send-layer");
    // The bar's layer starts where the default 260 px sidebar ends, and 820 is the window height.
    EXPECT_DOUBLE_EQ(layer.left(), 260);
    EXPECT_DOUBLE_EQ(820 - layer.bottom(), 20);
    w.keep_png("undo-send-light");

    // One millisecond past the deadline the undo state still exists, so the bar stays up, but
    // there is nothing left to cancel or hurry and both buttons go.
    w.app().outbox.undo_send->deadline = w.app().executor.steady_now() - 1ms;
    w.app().shell.redraw();
    EXPECT_EQ(w.window.find("undo-send")->interactivity().accessible_name.toStdString(), "Invio in corso…");
    EXPECT_FALSE(w.window.find("undo-send-button"));
    EXPECT_FALSE(w.window.find("undo-send-now"));
}

TEST(UndoSendBar, SitsAboveAToastAndRightOfTheClampedSidebar) {
    // A sidebar of 400 counts as 360 and one of 180 as 220, so the bar must follow the clamped
    // width and not the stored preference. The wide case also runs in the dark appearance and
    // keeps the picture.
    for (const auto& [sidebar, left] : std::vector<std::pair<float, double>>{{400, 360}, {180, 220}}) {
        OutboxWindow w(sidebar > 300, {}, sidebar);
        ASSERT_TRUE(w.app().shell.enqueue_outgoing(queued_item(w.app(), {.delay = 30s})));
        w.app().shell.show_toast("Bozza salvata", ToastKind::Info);
        ASSERT_TRUE(w.window.find("toast"));
        const QRectF layer = *w.window.bounds("undo-send-layer");
        EXPECT_DOUBLE_EQ(layer.left(), left);
        EXPECT_DOUBLE_EQ(820 - layer.bottom(), 72);
        if (sidebar > 300) w.keep_png("undo-send-toast-dark");
    }
}

TEST(UndoSendBar, AnnullaTakesTheMailBackAndInviaOraSendsItAtOnce) {
    OutboxWindow w;
    const OutboxItem first = queued_item(w.app(), {.delay = 10s});
    ASSERT_TRUE(w.app().shell.enqueue_outgoing(first));
    w.window.click("undo-send-button");
    EXPECT_FALSE(*w.app().store.outbox_item(first.id));
    EXPECT_FALSE(w.window.find("undo-send"));
    ASSERT_EQ(w.harness.composers.size(), 1u);
    // The composer must come back with exactly the state saved in the item, so undoing loses
    // nothing that was written.
    EXPECT_EQ(w.harness.composers[0].state_json, first.composer);

    const OutboxItem second = queued_item(w.app(), {.delay = 10s});
    ASSERT_TRUE(w.app().shell.enqueue_outgoing(second));
    w.window.click("undo-send-now");
    // Moving the clock by zero runs the work that is due now. The click makes the mail due; this
    // step lets the send begin, which is why the status is sending and no longer queued.
    w.harness.manual.advance(0ms);
    EXPECT_FALSE(w.window.find("undo-send"));
    EXPECT_EQ((**w.app().store.outbox_item(second.id)).status, OutboxStatus::sending);
}

}  // namespace
}  // namespace quillery::test
