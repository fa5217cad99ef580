/*
 * Drives the app's update steps, from the scheduled or manual check to the prepared installer,
 * without network or real waiting. A scripted updater supplies the check results, time moves only
 * through manual.advance, and background work is held until run_threads, so a test can look at the
 * state between the start of a job and its end. A check fills available_update, install_update
 * acts on that offer according to update_phase, and the outcome of a package job reaches the app
 * through a channel that watch_package_job polls. The tests read the result from the phase, the
 * status text, the toast and the opened links.
 */
#include "app/update_checks.h"
#include "i18n/translator.h"
#include "shell_fixture.h"
#include "updates/update_build_config.h"
#include "updates/updater.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Hands out the queued outcomes in order, one per check, and records the channel asked for. It
// does not override the install location, so an offer with a package still leads to the release
// page in these tests.
class ScriptedUpdater final : public Updater {
public:
    std::string feed_url() const override { return "https://updates.example.org/updates/latest.json"; }
    UpdateCheckOutcome check(const std::string&, UpdatesChannel channel) override {
        // Recorded before the outcome is chosen, so the size of this list is also the number of
        // checks that really ran.
        channels.push_back(channel);
        // An exhausted script means a successful check that found no update, not a failure, so
        // tests that don't care about the result can leave the queue empty.
        if (outcomes.empty()) return std::optional<AvailableUpdate>();
        UpdateCheckOutcome next = std::move(outcomes.front());
        outcomes.pop_front();
        return next;
    }
    std::deque<UpdateCheckOutcome> outcomes;
    std::vector<UpdatesChannel> channels;
};

AvailableUpdate offer(std::string version, std::optional<std::string> url = std::nullopt) {
    return {std::move(version), "Note", std::move(url), std::nullopt};
}

// The callback given to shell uses updater and opened through this, so both must stay declared
// above shell: members are built in declaration order and destroyed in reverse.
struct UpdaterHarness {
    explicit UpdaterHarness(bool demo = false, std::function<void(MailAppOptions&)> adjust = nullptr)
        : updater(std::make_shared<ScriptedUpdater>()),
          shell(demo, std::nullopt, [this, adjust](MailAppOptions& o) {
              o.updater = updater;
              o.executor.thread = shell.manual.held_thread();
              o.hooks.open_web_link = [this](const std::string& url) { opened.push_back(url); };
              // Runs last, so a test's own adjustment wins over the settings made above.
              if (adjust) adjust(o);
          }) {
        // The start-up work has to be out of the way before a test begins, or its thread would be
        // counted in the pending_threads checks.
        shell.settle();
        shell.manual.run_threads();  // the start-up clean-up
    }
    MailApp& app() { return *shell.app; }
    std::shared_ptr<ScriptedUpdater> updater;
    std::vector<std::string> opened;
    ShellHarness shell;
};

// Sets an environment variable for one test.
struct ScopedEnv {
    // The 1 makes setenv replace a value that is already set. The destructor removes the variable
    // and does not bring an earlier value back.
    ScopedEnv(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~ScopedEnv() { ::unsetenv(name_); }
    // The pointer is kept, not the text, so the name must outlive this object; the tests pass a
    // literal.
    const char* name_;
};

// Builds the phase of a running download with the counter already at done, without starting a job.
UpdatePhase downloading(std::uint64_t done, std::uint64_t total) {
    UpdateDownloadProgress progress = new_download_progress();
    progress->store(done);
    return UpdatePhase{UpdatePhase::Downloading{progress, total}};
}

// The percentage is rounded down: 1 of 200 is 0.5 and shows 0%, 199 of 200 is 99.5 and shows 99%.
// 100% is not shown, because at 200 of 200 the label turns to the verification text. With a total
// of 0 nothing may be divided: no bytes yet still reads 0%, and 5 bytes count as complete.
TEST(Updater, ButtonLabelFollowsThePhase) {
    install_catalog(load_catalog("it"));
    EXPECT_EQ(update_action_label(UpdatePhase{}), "Installa");
    EXPECT_EQ(update_action_label(downloading(0, 200)), "Scaricamento… 0%");
    EXPECT_EQ(update_action_label(downloading(1, 200)), "Scaricamento… 0%");
    EXPECT_EQ(update_action_label(downloading(84, 200)), "Scaricamento… 42%");
    EXPECT_EQ(update_action_label(downloading(199, 200)), "Scaricamento… 99%");
    EXPECT_EQ(update_action_label(downloading(200, 200)), "Verifica…");
    EXPECT_EQ(update_action_label(downloading(0, 0)), "Scaricamento… 0%");
    EXPECT_EQ(update_action_label(downloading(5, 0)), "Verifica…");
    EXPECT_EQ(update_action_label(UpdatePhase{UpdatePhase::Ready{PreparedUpdate{"2.0.0", std::nullopt, {}}}}),
              "Riavvia ora");
}

TEST(Updater, ScheduledChecksRunAfterEightSecondsThenDaily) {
    UpdaterHarness h;
    h.updater->outcomes = {std::optional<AvailableUpdate>(offer("1.2.0")), fail("rete assente")};
    h.shell.manual.advance(7999ms);
    // One millisecond before the eight seconds are up no check may have been handed to a thread.
    EXPECT_EQ(h.shell.manual.pending_threads(), 0u);
    h.shell.manual.advance(1ms);
    // The flag is set when the check is started, while its thread is still held, and is cleared
    // once the result has been taken in.
    EXPECT_TRUE(h.app().update_check_running);
    h.shell.manual.run_threads();
    EXPECT_FALSE(h.app().update_check_running);
    ASSERT_TRUE(h.app().available_update);
    EXPECT_EQ(h.app().available_update->version, "1.2.0");
    EXPECT_TRUE(h.app().update_checked_at);
    // A failed scheduled check keeps the offer and shows nothing.
    h.shell.manual.advance(86400s);
    h.shell.manual.run_threads();
    // Shows that the second check did run, so the offer below survived a real failure and not just
    // a quiet day.
    EXPECT_EQ(h.updater->channels.size(), 2u);
    EXPECT_TRUE(h.app().available_update);
    EXPECT_FALSE(h.app().update_status);
    EXPECT_FALSE(h.app().toast);
}

// The preference stops the scheduled checks but not a manual one. A prepared update waiting for
// the restart also holds a scheduled check back, while a running download does not.
TEST(Updater, ScheduledChecksRespectThePreferenceAndAWaitingUpdate) {
    UpdaterHarness off(false, [](MailAppOptions& o) { o.preferences.updates_automatic = false; });
    off.shell.manual.advance(8s);
    EXPECT_TRUE(off.updater->channels.empty());
    off.app().check_for_updates(true);  // "Controlla ora" still checks
    off.shell.manual.run_threads();
    EXPECT_EQ(off.updater->channels.size(), 1u);

    UpdaterHarness h;
    // The phase is set directly, as if an update had been prepared before the first scheduled
    // check came due.
    h.app().update_phase = UpdatePhase{UpdatePhase::Ready{PreparedUpdate{"1.2.0", std::nullopt, {}}}};
    h.shell.manual.advance(8s);
    EXPECT_FALSE(h.app().update_check_running);
    h.app().update_phase = downloading(1, 10);
    // The skipped check must not end the schedule: a day later the next one comes due and starts,
    // since the phase is now a download.
    h.shell.manual.advance(86400s);
    EXPECT_TRUE(h.app().update_check_running);
}

// Only the exact value "1" switches the scheduled checks off; "true", "0" and an empty value leave
// them on.
TEST(Updater, OfflineMeansNoScheduledCheckButManualOnesStillRun) {
    for (const char* value : {"1", "true", "0", ""}) {
        // Declared before the harness so that the variable is in place while the app is built and
        // is removed only after the app is gone.
        ScopedEnv offline("QUILLERY_OFFLINE", value);
        UpdaterHarness h;
        h.shell.manual.advance(8s);
        EXPECT_EQ(h.app().update_check_running, std::string_view(value) != "1") << value;
        // Ends a scheduled check that may have started, so that the flag tested below can only
        // come from the manual one.
        h.shell.manual.run_threads();
        h.app().check_for_updates(true);
        EXPECT_TRUE(h.app().update_check_running) << value;
    }
}

TEST(Updater, ManualChecksReportFailuresAndTheLatestVersion) {
    install_catalog(load_catalog("it"));
    UpdaterHarness h;
    h.app().available_update = offer("1.1");
    // The context is put in front of the message, which gives "feed: HTTP 503" in the status. The
    // second outcome is a successful check without an update.
    h.updater->outcomes = {fail(Error("HTTP 503").context("feed")), std::optional<AvailableUpdate>()};
    h.app().check_for_updates(true);
    h.app().check_for_updates(true);  // ignored while one runs
    h.shell.manual.run_threads();
    EXPECT_EQ(h.updater->channels.size(), 1u);
    EXPECT_EQ(h.app().update_status, "Controllo aggiornamenti non riuscito: feed: HTTP 503");
    EXPECT_TRUE(h.app().available_update);  // the previous offer stays
    // Changed after the app was built: the channel is read from the preferences when a check
    // starts, so the next check must ask for beta.
    h.app().preferences.updates_channel = UpdatesChannel::beta;
    h.app().check_for_updates(true);
    EXPECT_FALSE(h.app().update_status);  // cleared when a check starts
    h.shell.manual.run_threads();
    EXPECT_EQ(h.updater->channels.back(), UpdatesChannel::beta);
    // A successful check that finds nothing withdraws the old offer, unlike the failed check
    // above, which left it in place.
    EXPECT_FALSE(h.app().available_update);
    ASSERT_TRUE(h.app().toast);
    EXPECT_EQ(h.app().toast->text, "Hai l'ultima versione.");
}

TEST(Updater, WithoutAFeedNothingIsScheduledOrFetched) {
    // Uses the real FeedUpdater in place of the scripted one. It counts as not configured in the
    // test build, so not even the timer for the first check is set.
    ShellHarness h(false, std::nullopt, [](MailAppOptions& o) { o.updater = std::make_shared<FeedUpdater>(); });
    h.settle();
    EXPECT_FALSE(updates_configured(*h.app));
    EXPECT_EQ(h.manual.pending_timers(), 0u);
}

// An offer opens its own page, or the product site when it has no page. Without an offer, or while
// a download runs, the call does nothing.
TEST(Updater, InstallHereOpensTheReleasePage) {
    UpdaterHarness h;
    install_update(h.app());  // no offer: nothing
    EXPECT_TRUE(h.opened.empty());
    h.app().available_update = offer("1.2.0", "https://example.org/release/1.2.0");
    // Even a complete package description must not start a download here, because the install
    // location decides first.
    h.app().available_update->payload = Payload{"https://example.org/Quillery-setup.exe", 10, std::string(64, 'a'), "x"};
    install_update(h.app());
    h.app().available_update = offer("1.2.0");
    install_update(h.app());
    EXPECT_EQ(h.opened, (std::vector<std::string>{"https://example.org/release/1.2.0", std::string(kProductSite)}));
    EXPECT_TRUE(h.app().update_phase.idle());
    EXPECT_EQ(h.shell.manual.pending_threads(), 0u);  // no download started
    h.app().update_phase = downloading(1, 10);
    install_update(h.app());
    EXPECT_EQ(h.opened.size(), 2u);
}

// A failed job ends in the idle phase with a status text and no toast, a finished one in the ready
// phase with a toast. The third case sends nothing: a channel closed without an outcome is
// reported as an interrupted installation, so a job that dies cannot leave the phase at
// downloading.
TEST(Updater, JobOutcomesReachTheMainWindow) {
    install_catalog(load_catalog("it"));
    UpdaterHarness h;
    struct Case {
        std::function<void(Sender<PackageOutcome>&)> job;
        std::optional<std::string> status;
    };
    const std::vector<Case> cases = {
        {[](Sender<PackageOutcome>& s) { s.send(fail("indirizzo del pacchetto non sicuro")); },
         "Aggiornamento non riuscito: indirizzo del pacchetto non sicuro"},
        {[](Sender<PackageOutcome>& s) { s.send(fail(Error("disco pieno").context("scrittura"))); },
         "Aggiornamento non riuscito: scrittura: disco pieno"},
        {[](Sender<PackageOutcome>&) {}, "Aggiornamento non riuscito: installazione interrotta"},
    };
    for (const auto& c : cases) {
        h.app().update_phase = downloading(0, 10);
        auto [sender, receiver] = make_channel<PackageOutcome>();
        watch_package_job(std::make_shared<Receiver<PackageOutcome>>(std::move(receiver)), h.shell.app);
        // The channel is still empty but open, so the watcher must keep waiting and leave the
        // phase alone.
        h.shell.manual.advance(120ms);
        EXPECT_TRUE(h.app().update_phase.downloading());
        // The sender is then moved into an inner scope and destroyed there, which closes the
        // channel. An outcome sent before that must still be delivered.
        c.job(sender);
        { auto gone = std::move(sender); }
        h.shell.manual.advance(120ms);
        EXPECT_TRUE(h.app().update_phase.idle());
        EXPECT_EQ(h.app().update_status, c.status);
        EXPECT_FALSE(h.app().toast);
    }
    h.app().update_phase = downloading(0, 10);
    auto [sender, receiver] = make_channel<PackageOutcome>();
    sender.send(PreparedUpdate{"2.0.0", std::nullopt, {}});
    watch_package_job(std::make_shared<Receiver<PackageOutcome>>(std::move(receiver)), h.shell.app);
    ASSERT_TRUE(h.app().update_phase.ready());  // an outcome already there is taken at once
    EXPECT_EQ(update_action_label(h.app()), "Riavvia ora");
    ASSERT_TRUE(h.app().toast);
    EXPECT_EQ(h.app().toast->text, "Quillery 2.0.0 è pronto: riavvia per completare l'aggiornamento.");
}

// The watcher must not keep the app alive. Once the app is gone its timer fires a last time and is
// not set again, and the receiver goes with it, so a later send returns false. h.app() must not be
// used after the reset, as it would dereference a null pointer.
TEST(Updater, WatcherEndsWhenTheWindowIsGone) {
    UpdaterHarness h;
    auto [sender, receiver] = make_channel<PackageOutcome>();
    watch_package_job(std::make_shared<Receiver<PackageOutcome>>(std::move(receiver)), h.shell.app);
    const std::size_t timers = h.shell.manual.pending_timers();
    h.shell.app.reset();
    h.shell.manual.advance(120ms);
    EXPECT_EQ(h.shell.manual.pending_timers(), timers - 1);  // no next look
    EXPECT_FALSE(sender.send(PreparedUpdate{"2.0.0", std::nullopt, {}}));  // the outcome is dropped
}

TEST(Updater, ReadyUpdateThatCannotStartStaysReady) {
    install_catalog(load_catalog("it"));
    UpdaterHarness h;
    // No file exists at this path, so starting the installer has to fail.
    const PreparedUpdate prepared{"2.0.0", std::filesystem::path("/nonexistent/Quillery-setup.exe"), std::string(64, 'a')};
    h.app().update_phase = UpdatePhase{UpdatePhase::Ready{prepared}};
    install_update(h.app());
    ASSERT_TRUE(h.app().update_phase.ready());
    // The same prepared update must still be there after the failure, so that the user can try
    // again without a new download.
    EXPECT_EQ(h.app().update_phase.ready()->update.installer, prepared.installer);
    ASSERT_TRUE(h.app().toast);
    EXPECT_EQ(h.app().toast->kind, ToastKind::Error);
    EXPECT_TRUE(h.app().toast->text.starts_with("Aggiornamento non riuscito: "));
    // Quitting takes the prepared update once, whatever its start gives.
    apply_update_on_quit(h.app());
    EXPECT_TRUE(h.app().update_phase.idle());
}

// The first half goes through the app with the simulation's thread held back; the second runs the
// simulation directly, with its own counter and channel, and hands the outcome to the app.
TEST(Updater, DemoSimulatesTheDownloadAndInstallsNothing) {
    install_catalog(load_catalog("it"));
    UpdaterHarness h(true);
    ASSERT_TRUE(h.app().available_update);
    EXPECT_EQ(h.app().available_update->version, "1.1");
    EXPECT_EQ(h.shell.manual.pending_timers(), 0u);  // no checks in demo mode
    install_update(h.app());
    const UpdatePhase::Downloading* running = h.app().update_phase.downloading();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->total, 100u);
    EXPECT_EQ(h.shell.manual.pending_threads(), 1u);  // the simulation's thread
    // A second press during the download is ignored, so the count stays at one thread.
    install_update(h.app());
    EXPECT_EQ(h.shell.manual.pending_threads(), 1u);
    EXPECT_TRUE(h.opened.empty());

    UpdateDownloadProgress progress = new_download_progress();
    auto [sender, receiver] = make_channel<PackageOutcome>();
    // Called on the test's own thread with zero durations, so the counter and the outcome are
    // final when it returns.
    simulate_update_download("1.1", progress, sender, {0ms, 0ms});
    EXPECT_EQ(progress->load(), 100u);
    auto outcome = receiver.try_receive();
    // The outer optional tells whether something was received, the inner result whether the job
    // succeeded.
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->version, "1.1");
    EXPECT_FALSE((*outcome)->installer);

    finish_package_job(h.app(), std::move(*outcome));
    install_update(h.app());
    EXPECT_TRUE(h.app().update_phase.ready());
    EXPECT_EQ(h.app().toast->text, "Nella demo l'aggiornamento non viene installato.");
    apply_update_on_quit(h.app());
    // Quitting does not take the prepared update in demo mode, whereas outside it the phase goes
    // back to idle.
    EXPECT_TRUE(h.app().update_phase.ready());
}

}  // namespace
}  // namespace quillery::test
