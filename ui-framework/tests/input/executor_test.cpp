/*
 * Checks how work leaves the UI thread and how its results come back, through spawn,
 * run_in_background and channels, along with the clipboard and appearance calls. Results for the
 * UI arrive as events, so tests that expect one run the event loop with pump_until until a
 * captured value shows the delivery. Work that captures locals by reference has to end before its
 * test returns.
 */
#include "qui/appearance.h"
#include "qui/clipboard.h"
#include "qui/executor.h"
#include "qui/testing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace qui;

namespace {

struct Inbox : EntityBase {
    std::vector<int> values;
    // Stays null until a result is delivered, then names the thread the delivery ran on.
    Qt::HANDLE thread = nullptr;
};

// Processes UI events until `done` holds.
template <class Pred>
void pump_until(Pred done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(Executor, ResultsReachLiveViewsOnTheUiThread) {
    qui::testing::ensure_app();
    auto inbox = make_entity<Inbox>();
    // The first function runs in the background and gets no view; its return value is handed to
    // the second, which may change the view because it runs on the UI thread.
    spawn(inbox.downgrade(), [] { return 42; }, [](Inbox& view, int value) {
        view.values.push_back(value);
        view.thread = QThread::currentThreadId();
    });
    pump_until([&] { return !inbox->values.empty(); });
    EXPECT_EQ(inbox->values, std::vector<int>{42});
    EXPECT_EQ(inbox->thread, QThread::currentThreadId());
}

TEST(Executor, ResultsForDroppedViewsAreDiscarded) {
    qui::testing::ensure_app();
    auto inbox = make_entity<Inbox>();
    auto weak = inbox.downgrade();
    bool delivered = false, finished = false;
    // A delivery that must not happen cannot be waited for, so this channel gives the loop
    // something that does arrive.
    auto [tx, rx] = unbounded_channel<int>();
    // Lets go of the only strong handle before the work is spawned, leaving `weak` with no view to
    // reach.
    inbox = Entity<Inbox>();
    spawn(weak, [] { return 1; }, [&](Inbox&, int) { delivered = true; });
    run_in_background([sender = std::move(tx)]() mutable { sender.send(1); });
    rx.on_ui([&](int) { finished = true; });
    pump_until([&] { return finished; });
    // One more pass over the queue, so that a wrong delivery already waiting there would still be
    // seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// Qt's raster engine hands large blends to the global thread pool and
// waits for them: background work that filled that pool would hold up
// every such frame.
TEST(Executor, BusyBackgroundWorkLeavesThePaintersPoolFree) {
    qui::testing::ensure_app();
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> blocked = 0;
    // One job more than the pool has threads: if background work ran there, no thread would be
    // left for the painter's task.
    const int busy = QThreadPool::globalInstance()->maxThreadCount() + 1;
    for (int i = 0; i < busy; ++i)
        run_in_background([&] {
            ++blocked;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            --blocked;
        });
    std::atomic<bool> painted = false;
    QThreadPool::globalInstance()->start([&] { painted = true; });
    // Must come before the release below, since freed jobs would let the task through in any case.
    // The result is kept and not asserted here, so the jobs are released even on failure.
    const bool done = QThreadPool::globalInstance()->waitForDone(30'000);
    {
        // Set under the mutex, so a job between testing the flag and going to sleep cannot miss
        // the notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(done && painted);
    // The jobs use the mutex, the condition and the counter by reference, so they must finish
    // before these locals go.
    EXPECT_TRUE(wait_for_background_work(std::chrono::seconds(30)));
    EXPECT_EQ(blocked, 0);
}

TEST(Channels, UnboundedChannelFromANamedThreadToTheUi) {
    qui::testing::ensure_app();
    auto [tx, rx] = unbounded_channel<int>();
    std::vector<int> got;
    // The receiver is bound to the UI before the sending thread starts; the values must then
    // arrive in the order sent.
    rx.on_ui([&](int v) { got.push_back(v); });
    spawn_thread("qui-test-sender", [sender = std::move(tx)]() mutable {
        for (int i = 0; i < 5; ++i) sender.send(i);
    });
    pump_until([&] { return got.size() == 5; });
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Channels, OneShotBlockingReceiveEndsWhenSenderIsGone) {
    auto channel = oneshot_channel<std::string>();
    std::thread worker([tx = std::move(channel.sender)]() mutable { tx.send("done"); });
    EXPECT_EQ(channel.receiver.recv(), "done");
    worker.join();
    // With the value taken and the sender gone, recv() returns nothing where it could otherwise
    // block for good.
    EXPECT_EQ(channel.receiver.recv(), std::nullopt);
}

TEST(Platform, ClipboardKeepsTextAndPrivateData) {
    qui::testing::ensure_app();
    write_clipboard({"plain", QByteArray("{\"marks\":[]}")});
    auto item = read_clipboard();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text, "plain");
    EXPECT_EQ(item->private_data, QByteArray("{\"marks\":[]}"));
}

TEST(Platform, AppearanceFallsBackToThePalette) {
    qui::testing::ensure_app();
    const auto a = detect_appearance();
    // Which of the two comes back depends on the machine, so either is accepted.
    EXPECT_TRUE(a == Appearance::Light || a == Appearance::Dark);
}

}  // namespace
