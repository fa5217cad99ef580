// Opening a message in the reading pane: the switch, the guarded mark-read
// timer on the manual clock, the body requested once per sync period, the
// summary's events and the inline-image memory.
#include "app/mail_app_options.h"
#include "engine/offline_transport.h"
#include "mailbox/mailbox_state.h"
#include "reader/message_opening.h"
#include "reader/summary.h"
#include "view_harness.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Puts three unread messages with uids 1 to 3 from one inbox into the list of a headless app, so
// tests name them by index 0 to 2. The copies in messages are what open() hands over; the state
// that an opening changes is read back from the app.
struct OpeningHarness {
    explicit OpeningHarness(std::int32_t mark_read_delay, bool demo = false)
        : shell(demo, std::nullopt, [mark_read_delay](MailAppOptions& o) {
              // The delay counts seconds on the manual clock: 3 marks after three seconds, 0
              // during the opening itself, and -1 leaves the message unread however far the clock
              // moves.
              o.preferences.mark_read_delay = mark_read_delay;
              o.transport = std::make_shared<OfflineTransport>();
          }) {
        shell.settle();
        const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
        for (int uid = 1; uid <= 3; ++uid) messages.push_back(sample_message(inbox, uid));
        show_messages(app(), messages);
    }
    AppParts& app() { return *shell.app; }
    // Goes through the same call for a message and for no message. The index is not checked, so it
    // must stay below three.
    void open(std::optional<std::size_t> index) {
        sync_reader_selection(app().reader, app(), index ? std::optional(messages[*index]) : std::nullopt);
    }
    // Looks the message up in the list model by id, since marking does not touch the harness's own
    // copy. The result of find is dereferenced at once, so the message must still be in the list.
    bool seen(std::size_t index) { return app().mailbox.list_model->find(messages[index].id)->isSeen; }

    ViewHarness shell;
    std::vector<MailMessage> messages;
};

TEST(ReaderOpening, MarkReadFollowsTheDelayAndOnlyTheLatestOpeningCounts) {
    {
        OpeningHarness h(0);
        h.open(0);
        EXPECT_TRUE(h.seen(0));  // at once, before any body arrived
    }
    {
        OpeningHarness h(-1);
        h.open(0);
        h.shell.manual.advance(60s);
        EXPECT_FALSE(h.seen(0));
    }
    // Message 0 would be due at 3 s, but message 1 replaces it at 1 s and is due at 4 s. At 6 s
    // both times have passed, and only the message still open is marked.
    OpeningHarness h(3);
    h.open(0);
    h.shell.manual.advance(1s);
    h.open(1);  // left after one second: stays unread
    h.shell.manual.advance(5s);
    EXPECT_FALSE(h.seen(0));
    EXPECT_TRUE(h.seen(1));

    // The clock stands at 6 s. Message 2 is due at 9 s, message 0, opened at 7 s, at 10 s, and the
    // second opening of message 2, at 8 s, at 11 s. The check at 9.5 s catches a guard that
    // compares only message ids; at 11 s the right timer fires.
    h.open(2);
    h.shell.manual.advance(1s);
    h.open(0);
    h.shell.manual.advance(1s);
    h.open(2);  // back within the delay: only the second opening's timer may mark it
    h.shell.manual.advance(1500ms);
    EXPECT_FALSE(h.seen(2));  // the first opening's timer has run out
    h.shell.manual.advance(1500ms);
    EXPECT_TRUE(h.seen(2));
    EXPECT_FALSE(h.seen(0));
}

TEST(ReaderOpening, TheSameMessageAgainChangesNothing) {
    OpeningHarness h(3);
    h.open(0);
    // Both values are taken after the first opening, so a second opening that started a new
    // generation or armed another timer would show as a difference.
    const std::uint64_t generation = h.app().reader.open_generation;
    const std::size_t timers = h.shell.manual.pending_timers();
    // Set by hand because a real switch clears it: if it survives, the second call did not reset
    // the pane.
    h.app().reader.show_remote_images = true;
    h.open(0);
    EXPECT_EQ(h.app().reader.open_generation, generation);
    EXPECT_EQ(h.shell.manual.pending_timers(), timers);
    EXPECT_TRUE(h.app().reader.show_remote_images);
}

TEST(ReaderOpening, NoSingleMessageEmptiesThePaneAndDropsTheSummary) {
    OpeningHarness h(0);
    h.open(0);
    h.app().reader.show_remote_images = true;
    // The test keeps its own handle on the flag, so cancellation can still be seen once the
    // summary that held it is gone.
    const CancelFlag cancel = new_cancel_flag();
    // The last field says the summary is still generating, so dropping it has work to cancel.
    h.app().reader.summary = ReaderSummary{h.messages[0].id, {}, {}, std::nullopt, cancel, true};
    h.open(std::nullopt);
    EXPECT_FALSE(h.app().reader.open_message_id);
    EXPECT_FALSE(h.app().reader.summary);
    EXPECT_TRUE(is_set(cancel));
    EXPECT_FALSE(h.app().reader.show_remote_images);
}

TEST(ReaderOpening, AMessageBeingMovedIsNeitherMarkedNorFetched) {
    // With a delay of 0 an opening marks at once, so an unread message here can only come from its
    // id being hidden. The id has to be hidden before the opening, which is when the rule is
    // applied.
    OpeningHarness h(0);
    h.app().hidden_ids.insert(h.messages[0].id);
    h.open(0);
    EXPECT_FALSE(h.seen(0));
    EXPECT_TRUE(h.app().reader.body_requested.empty());
    EXPECT_FALSE(h.app().job_status);
}

TEST(ReaderOpening, TheBodyIsRequestedOncePerSyncPeriod) {
    OpeningHarness h(-1);
    h.open(0);
    // The request is in flight until the harness settles: the id and the job status are set by the
    // opening, and the id is cleared when the answer comes, even a failure.
    EXPECT_EQ(h.app().reader.body_loading_id, h.messages[0].id);
    EXPECT_TRUE(h.app().job_status);
    h.shell.settle();  // the offline transport refuses the fetch
    EXPECT_FALSE(h.app().reader.body_loading_id);
    ASSERT_TRUE(h.app().toast);
    EXPECT_EQ(h.app().toast->text, "Impossibile scaricare il messaggio: Trasporto offline");
    EXPECT_EQ(h.app().toast->kind, ToastKind::Error);

    // Cleared so that a later toast can only come from a new request.
    h.app().toast.reset();
    // Opening the message already open does nothing, so the test must go to message 1 and back for
    // open(0) to be a real switch. The failed request still counts for this period.
    h.open(1);
    h.shell.settle();
    h.app().toast.reset();
    h.open(0);  // same sync period: no new request
    EXPECT_FALSE(h.app().reader.body_loading_id);
    EXPECT_FALSE(h.app().job_status);

    // Leaves message 0 again, then ends the sync, which starts a new period and lets the refused
    // body be asked for once more.
    h.open(1);
    h.app().finish_sync();
    h.shell.settle();
    h.app().toast.reset();
    h.open(0);
    EXPECT_EQ(h.app().reader.body_loading_id, h.messages[0].id);
    h.shell.settle();
    EXPECT_TRUE(h.app().toast);
}

TEST(ReaderOpening, NoBodyIsFetchedForAFetchedMessageOrInDemoMode) {
    OpeningHarness h(-1);
    // Changed after the list was filled, so this holds only because the opening goes by the
    // message it is given.
    h.messages[0].bodyFetched = true;
    h.open(0);
    EXPECT_TRUE(h.app().reader.body_requested.empty());
    OpeningHarness demo(-1, true);
    demo.open(0);
    EXPECT_TRUE(demo.app().reader.body_requested.empty());
    EXPECT_FALSE(demo.app().reader.body_loading_id);
}

TEST(ReaderOpening, SummaryEventsOfAClosedOrReplacedSummaryAreDropped) {
    ReaderPaneState reader;
    const CancelFlag first = new_cancel_flag();
    reader.summary = ReaderSummary{"m1", {}, {}, std::nullopt, first, true};
    // An event is accepted only if both the message id and the cancel flag are those of the
    // current summary. The next two events each break one half of that pair. An accepted token is
    // appended to the text.
    apply_summary_event(reader, "m1", first, ai_event::Token{"1. Marco"});
    EXPECT_EQ(reader.summary->text, "1. Marco");
    apply_summary_event(reader, "m2", first, ai_event::Token{" x"});  // another message
    const CancelFlag second = new_cancel_flag();
    apply_summary_event(reader, "m1", second, ai_event::Token{" y"});  // another generation
    EXPECT_EQ(reader.summary->text, "1. Marco");

    // The finished output replaces the streamed text instead of being added to it; otherwise "1.
    // Marco" would appear twice.
    apply_summary_event(reader, "m1", first,
                        ai_event::Finished{GenerationOutput{.text = "1. Marco chiede un preventivo"}});
    EXPECT_FALSE(reader.summary->generating);
    EXPECT_EQ(reader.summary->text, "1. Marco chiede un preventivo");
    // Dropping sets the flag and empties the summary. An event already on its way must then be
    // ignored and must not bring the summary back.
    drop_summary(reader);
    EXPECT_TRUE(is_set(first));
    apply_summary_event(reader, "m1", first, ai_event::Token{"late"});
    EXPECT_FALSE(reader.summary);

    reader.summary = ReaderSummary{"m1", {}, {}, std::nullopt, second, true};
    // A failed generation ends the same way as a good one, with generating false, but leaves its
    // message in error.
    apply_summary_event(reader, "m1", second, ai_event::Finished{std::unexpected(std::string("rotto"))});
    EXPECT_EQ(reader.summary->error, "rotto");
    EXPECT_FALSE(reader.summary->generating);
}

TEST(ReaderOpening, TheDemoSummaryIsUsedOnceByItsMessage) {
    ReaderPaneState reader;
    std::optional<DemoSummary> preset = DemoSummary{"m1", std::string("1. Punto")};
    // The preset is passed by reference: another message's opening leaves it in place, and the
    // matching one consumes it, so reopening would not show it again.
    use_demo_summary(preset, reader, "m2");
    EXPECT_FALSE(reader.summary);
    use_demo_summary(preset, reader, "m1");
    ASSERT_TRUE(reader.summary);
    EXPECT_FALSE(reader.summary->generating);
    EXPECT_EQ(reader.summary->text, "1. Punto");
    EXPECT_FALSE(preset);
    // The same path with a failure: the text goes to the summary's error.
    preset = DemoSummary{"m3", Error("modello assente")};
    use_demo_summary(preset, reader, "m3");
    EXPECT_EQ(reader.summary->error, "modello assente");
}

TEST(ReaderOpening, InlineImagesArePrunedToTheOpenMessageAndHideTheirAttachments) {
    ReaderPaneState reader;
    reader.open_message_id = "open";
    auto images = std::make_shared<MessageInlineImages>();
    images->sections = {"2"};
    remember_inline_images(reader, "open", images);
    // The open message plus fifteen others make 16 entries, which are all kept. The next one,
    // "new", triggers the pruning, which leaves only the open message's entry and the one just
    // added.
    for (int i = 0; i < 15; ++i) remember_inline_images(reader, "m" + std::to_string(i), images);
    EXPECT_EQ(reader.inline_images.size(), 16u);
    remember_inline_images(reader, "new", images);
    EXPECT_EQ(reader.inline_images.size(), 2u);
    EXPECT_TRUE(reader.inline_images.contains("open"));
    EXPECT_TRUE(reader.inline_images.contains("new"));

    MailMessage message;
    message.id = "open";
    // Section "2" is among the sections drawn inline, so logo.png is left out of the list and only
    // the PDF remains.
    message.attachments = {{"2", "logo.png", "image/png", 10}, {"3", "fattura.pdf", "application/pdf", 20}};
    auto visible = visible_attachments(reader, message);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0]->filename, "fattura.pdf");
    // With no images remembered for this id nothing is hidden, and both attachments are listed.
    message.id = "unknown";
    EXPECT_EQ(visible_attachments(reader, message).size(), 2u);
}

TEST(ReaderOpening, DroppingTheDocumentEmptiesItsImageBudget) {
    ReaderPaneState reader;
    auto document = std::make_shared<MailDocument>();
    auto budget = std::make_shared<PixelBudget>();
    // The test holds both the document and the budget, so neither dies with the cache entry. The
    // budget reaches zero only if clearing empties it explicitly, which also reaches any other
    // holder of the document.
    document->remote_images.push_back({"https://example.com/a.png", budget});
    reader.document_cache = DocumentCacheEntry{"m", 10, std::make_shared<const std::string>("x"), document};
    clear_document_cache(reader);
    EXPECT_FALSE(reader.document_cache);
    EXPECT_EQ(budget->remaining(), 0u);
}

}  // namespace
}  // namespace quillery::test
