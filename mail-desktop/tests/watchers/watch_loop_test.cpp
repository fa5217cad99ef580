// The watcher thread's loop on a hand-played clock: back-off after failures,
// the stop flag during a wait, and the end of the loop once nobody listens.
#include "shell_fixture.h"
#include "watchers/inbox_watch_loop.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each watch_inbox call plays the next step: it lasts the step's seconds on
// the test clock, reports its changes, then fails (or succeeds).
struct WatchStep {
    std::chrono::seconds lasts;
    int changes = 0;
    // A step fails unless told otherwise, so WatchStep{2s} is a two-second watch with no change
    // that ends in an error.
    bool succeeds = false;
};

// Plays the script in place of a server. The loop calls it on the test's own thread, so it needs
// no lock.
class ScriptedWatch final : public MailTransport {
public:
    ScriptedWatch(std::vector<WatchStep> steps, Clock::time_point* now) : steps_(std::move(steps)), now_(now) {}
    // The loop tests need only watch_inbox; the other operations just fail.
    Result<SyncSummary> sync_all_accounts(const MailArchive&) override { return fail("-"); }
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage&) override { return fail("-"); }
    Result<void> store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) override { return fail("-"); }
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) override { return fail("-"); }
    Result<void> add_account(const MailArchive&, const Account&, std::string_view) override { return fail("-"); }
    Result<void> update_account(const MailArchive&, const Account&, std::optional<std::string_view>) override { return fail("-"); }
    Result<void> remove_account(const MailArchive&, const std::string&) override { return fail("-"); }
    Result<void> test_account(const Account&, std::string_view) override { return fail("-"); }
    Result<void> move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) override { return fail("-"); }
    Result<void> delete_on_server(const MailArchive&, const std::vector<MailMessage>&) override { return fail("-"); }
    Result<std::string> fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo&) override { return fail("-"); }
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive&, const MailMessage&) override { return fail("-"); }
    Result<std::uint64_t> sync_folder(const MailArchive&, const Folder&) override { return fail("-"); }

    Result<void> watch_inbox(const MailArchive&, const std::string&, StopFlag stop, ChangeCallback on_change) override {
        // Taken before the step moves the clock, so the gap between two starts holds the first
        // call's length plus the back-off after it.
        starts.push_back(*now_);
        // The call after the last step is recorded too, then ends the loop. N steps played to the
        // end therefore leave N + 1 starts, which gives a wait after every step.
        if (calls_ >= steps_.size()) {
            stop->store(true);  // the script is over
            return {};
        }
        const WatchStep step = steps_[calls_++];
        *now_ += step.lasts;
        for (int i = 0; i < step.changes; ++i) on_change();
        if (step.succeeds) return {};
        return fail("Connessione persa");
    }

    std::vector<Clock::time_point> starts;

private:
    std::vector<WatchStep> steps_;
    std::size_t calls_ = 0;
    // Points at the LoopRun's clock without owning it, so the LoopRun must outlive the transport's
    // last call.
    Clock::time_point* now_;
};

// The clock shared by loop and transport: watches and sleeps both move `now`, so minutes of
// back-off pass without real waiting.
struct LoopRun {
    Clock::time_point now{};
    int sleeps = 0;
    StopFlag stop = new_cancel_flag();
    std::function<void()> on_sleep;

    // The functions capture `this`, so the LoopRun must stay in place while the loop runs. One
    // sleep is one second, and on_sleep runs after the count goes up, so it sees the current sleep
    // included.
    WatchClock clock() {
        return {[this] { return now; }, [this] {
                    ++sleeps;
                    now += 1s;
                    if (on_sleep) on_sleep();
                }};
    }
    // The seconds between the starts of consecutive calls, less each call's own length.
    static std::vector<long> waits(const ScriptedWatch& t, const std::vector<WatchStep>& steps) {
        // Expects at most one more start than there are steps, since steps[i - 1] is read for each
        // gap. A 2s watch followed by a start 12s after its own gives 10.
        std::vector<long> out;
        for (std::size_t i = 1; i < t.starts.size(); ++i)
            out.push_back(std::chrono::duration_cast<std::chrono::seconds>(t.starts[i] - t.starts[i - 1] - steps[i - 1].lasts).count());
        return out;
    }
};

TEST(InboxWatchLoop, BacksOffTenToThreeHundredAndFiveAfterALongWatch) {
    std::vector<WatchStep> steps(7, WatchStep{2s});
    steps.push_back({61s});  // lasted more than a minute
    steps.push_back({1s});
    steps.push_back({60s});  // exactly a minute counts as short
    LoopRun run;
    auto transport = std::make_shared<ScriptedWatch>(steps, &run.now);
    // The receiver goes unused but has to stay alive: with it gone, the loop would end at the
    // first failure.
    auto [sender, receiver] = make_channel<std::string>();
    inbox_watch_loop({"a", run.stop, transport, memory_store(), sender}, run.clock());
    // The seven 2s failures double the wait from 10 to the cap of 300, the 61s watch brings it
    // down to 5, then 1s and 60s give 10 and 20.
    EXPECT_EQ(LoopRun::waits(*transport, steps),
              (std::vector<long>{10, 20, 40, 80, 160, 300, 300, 5, 10, 20}));

    std::uint32_t stored = kFirstBackoffSeconds;
    EXPECT_EQ(next_backoff_seconds(stored, -5s), 10u) << "a clock going backwards counts as no time";
}

TEST(InboxWatchLoop, ReportsChangesAndEndsOnSuccess) {
    LoopRun run;
    // Two changes and a failure, then one change and a success: three ids are sent, and no third
    // watch may start.
    const std::vector<WatchStep> steps{{1s, 2, false}, {1s, 1, true}};
    auto transport = std::make_shared<ScriptedWatch>(steps, &run.now);
    auto [sender, receiver] = make_channel<std::string>();
    inbox_watch_loop({"acct-7", run.stop, transport, memory_store(), sender}, run.clock());
    EXPECT_EQ(transport->starts.size(), 2u);
    // The loop has already returned, so all it sent is queued before this drain starts.
    std::vector<std::string> got;
    while (auto id = receiver.try_receive()) got.push_back(*id);
    EXPECT_EQ(got, (std::vector<std::string>{"acct-7", "acct-7", "acct-7"}));
}

TEST(InboxWatchLoop, StopDuringBackoffEndsWithinASecondWithoutAnotherWatch) {
    LoopRun run;
    const std::vector<WatchStep> steps(3, WatchStep{1s});
    auto transport = std::make_shared<ScriptedWatch>(steps, &run.now);
    auto [sender, receiver] = make_channel<std::string>();
    // Raises the flag during the third second of a ten-second back-off; the loop has to notice
    // before a fourth sleep.
    run.on_sleep = [&] {
        if (run.sleeps == 3) run.stop->store(true);
    };
    inbox_watch_loop({"a", run.stop, transport, memory_store(), sender}, run.clock());
    EXPECT_EQ(run.sleeps, 3);
    EXPECT_EQ(transport->starts.size(), 1u);
}

TEST(InboxWatchLoop, AFailureAfterTheReceiverIsGoneEndsTheThread) {
    LoopRun run;
    // No step reports a change, so the loop must find the receiver gone after the failure itself.
    // With three steps scripted, a single start shows that the script's end did not stop it.
    const std::vector<WatchStep> steps(3, WatchStep{1s});
    auto transport = std::make_shared<ScriptedWatch>(steps, &run.now);
    // Kept as a pair so that the receiver can be moved out and destroyed while the sender lives
    // on.
    auto channel = make_channel<std::string>();
    Sender<std::string> sender = channel.first;
    { auto gone = std::move(channel.second); }
    inbox_watch_loop({"a", run.stop, transport, memory_store(), sender}, run.clock());
    // No sleep at all: the loop ends before the back-off begins.
    EXPECT_EQ(run.sleeps, 0);
    EXPECT_EQ(transport->starts.size(), 1u);
}

}  // namespace
}  // namespace quillery::test
