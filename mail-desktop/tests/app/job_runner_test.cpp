/*
 * Checks the queue behind run_job, which lets one job run at a time. The first job starts at once
 * and sets job_status; later ones wait in job_queue until the completion of the one before has
 * run. Each test settles first, so that the initial load is neither the item run_one picks nor
 * counted among the redraws.
 */
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using Job = std::function<Result<int>(const MailArchive&, MailTransport&)>;
using Done = std::function<void(MailApp&, Result<int>)>;

TEST(JobRunner, JobsRunOneAtATimeInOrderEachWithItsStatus) {
    ShellHarness h;
    h.settle();
    std::vector<std::string> log;
    auto job = [&](int n) -> Job { return [&log, n](const MailArchive&, MailTransport&) { log.push_back("job" + std::to_string(n)); return n; }; };
    auto done = [&](int n) -> Done {
        return [&log, n](MailApp& app, Result<int> r) {
            // The suffix records whether the app still counts as busy during the completion. The
            // expected log has none, so the status is cleared before the completion runs, even
            // with another job waiting.
            log.push_back("done" + std::to_string(*r) + (app.job_status ? "+busy" : ""));
            (void)n;
        };
    };
    h.app->run_job<Result<int>>("primo", job(1), done(1));
    h.app->run_job<Result<int>>("secondo", job(2), done(2));
    EXPECT_EQ(h.app->job_status, std::optional<std::string>("primo"));
    EXPECT_EQ(h.app->job_queue.size(), 1u);
    // Runs job 1 and its completion, which takes job 2 off the queue and starts it. Its work is
    // held in turn, so its status can be seen before it runs.
    h.manual.run_one();
    EXPECT_EQ(h.app->job_status, std::optional<std::string>("secondo"));
    EXPECT_TRUE(h.app->job_queue.empty());
    h.manual.run_all();
    EXPECT_FALSE(h.app->job_status);
    EXPECT_EQ(log, (std::vector<std::string>{"job1", "done1", "job2", "done2"}));
}

// A failure must not block the queue. The data revision still goes up by one, and job b starts
// without waiting for the reload to end.
TEST(JobRunner, AFailedJobStillReloadsAndStartsTheNext) {
    ShellHarness h;
    h.settle();
    const auto revision = h.app->data_revision;
    bool second_ran = false;
    h.app->run_job<Result<int>>("a", [](const MailArchive&, MailTransport&) -> Result<int> { return fail("rotto"); },
                                [](MailApp&, Result<int> r) { EXPECT_FALSE(r); });
    h.app->run_job<Result<int>>("b", [&](const MailArchive&, MailTransport&) -> Result<int> { second_ran = true; return 2; },
                                [](MailApp&, Result<int>) {});
    h.manual.run_one();  // job a: completion, revision + 1, reload queued, job b started
    EXPECT_EQ(h.app->data_revision, revision + 1);
    EXPECT_TRUE(h.app->reload_running);
    EXPECT_EQ(h.app->job_status, std::optional<std::string>("b"));
    h.manual.run_all();
    EXPECT_TRUE(second_ran);
}

// Starting a job changes the visible status, so observers are told once. Adding to the queue
// changes nothing on screen, and the count stays at 1.
TEST(JobRunner, EnqueueingDoesNotRedrawButStartingDoes) {
    ShellHarness h;
    h.settle();
    int redraws = 0;
    auto sub = h.app->observe([&] { ++redraws; });
    h.app->run_job<Result<int>>("a", [](const MailArchive&, MailTransport&) -> Result<int> { return 1; }, [](MailApp&, Result<int>) {});
    EXPECT_EQ(redraws, 1);
    h.app->run_job<Result<int>>("b", [](const MailArchive&, MailTransport&) -> Result<int> { return 1; }, [](MailApp&, Result<int>) {});
    EXPECT_EQ(redraws, 1);
}

TEST(JobRunner, AResultArrivingAfterTheViewIsGoneIsDropped) {
    ShellHarness h;
    h.settle();
    bool completed = false, queued_ran = false;
    h.app->run_job<Result<int>>("a", [](const MailArchive&, MailTransport&) -> Result<int> { return 1; },
                                [&](MailApp&, Result<int>) { completed = true; });
    h.app->run_job<Result<int>>("b", [&](const MailArchive&, MailTransport&) -> Result<int> { queued_ran = true; return 1; },
                                [](MailApp&, Result<int>) {});
    // Job a is held and b is queued at this point. With the app gone, a's completion is dropped,
    // and b, which only that completion would start, never runs.
    h.app.reset();
    h.manual.run_all();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(queued_ran);
}

}  // namespace
}  // namespace quillery::test
