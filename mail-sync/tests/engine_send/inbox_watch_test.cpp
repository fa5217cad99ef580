// The inbox watch against Dovecot's IDLE: it wakes on a delivery and ends
// when its stop flag is set, without a callback for the wait that saw the
// stop; a quiet inbox holds one IDLE, renewed and ended on its schedule.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine_peers.h"

namespace quillery::testing {
namespace {

using namespace std::chrono_literals;

class InboxWatch : public EngineTest {
protected:
    ~InboxWatch() override {
        if (!thread_.joinable()) return;
        // A failed assertion left the watch running: end its session.
        stop_->store(true);
        try {
            peers_.doveadm({"kick", "alice"});
        } catch (...) {
        }
        thread_.join();
    }

    // Runs the watch on its own thread, as the desktop program does.
    void start(const std::string& account_id, bool stop_on_first_change) { start(engine_, account_id, stop_on_first_change); }
    // The same with an engine timed for the test.
    void start(const EngineTimings& timings, const std::string& account_id, bool stop_on_first_change) {
        timed_engine_.emplace(timings);
        start(*timed_engine_, account_id, stop_on_first_change);
    }
    void start(SyncEngine& engine, const std::string& account_id, bool stop_on_first_change) {
        thread_ = std::thread([this, &engine, account_id, stop_on_first_change] {
            result_ = engine.watch_inbox(store_, account_id, stop_, [this, stop_on_first_change] {
                std::lock_guard lock(mutex_);
                ++changes_;
                if (stop_on_first_change) stop_->store(true);
                woke_.notify_all();
            });
        });
    }

    // A delivery that lands before the watch opened the inbox belongs to its
    // starting state and wakes nothing: deliver once the watch's session is
    // listed by the server, and again until one is reported.
    int deliver_until_woken(const std::string& user) {
        wait_until_listed(user, true);
        std::unique_lock lock(mutex_);
        for (int attempt = 0; attempt < 20 && changes_ == 0; ++attempt) {
            lock.unlock();
            peers_.deliver(user, raw_message("bob@example.test", user + "@example.test", "Nuova",
                                             "<watch-" + std::to_string(attempt) + "@example.test>"));
            lock.lock();
            woke_.wait_for(lock, 5s, [this] { return changes_ > 0; });
        }
        return changes_;
    }

    // Each look-up is one doveadm run; a few hundred cover any start-up here.
    void wait_until_listed(const std::string& user, bool listed) {
        for (int check = 0; check < 500; ++check) {
            if ((peers_.doveadm({"who", user}).find(user) != std::string::npos) == listed) return;
        }
    }

    // Polls the server's log until it holds `count` commands `name`.
    static bool logged(const MailPeers::CommandLog& log, const std::string& name, std::size_t count) {
        for (int check = 0; check < 1000; ++check) {
            if (log.count(name) >= count) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    Result<void> stop_and_join(const std::string& user) {
        stop_->store(true);
        // Ends the wait in progress, if the watch is already waiting again.
        peers_.deliver(user, raw_message("bob@example.test", user + "@example.test", "Ultima", "<last@example.test>"));
        thread_.join();
        return result_;
    }

    StopFlag stop_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex_;
    std::condition_variable woke_;
    int changes_ = 0;
    std::thread thread_;
    Result<void> result_;
    std::optional<SyncEngine> timed_engine_;
};

TEST_F(InboxWatch, WakesOnDeliveryAndStopsWithoutAnotherCallback) {
    Account account = peers_.account("alice");
    ASSERT_TRUE(engine_.add_account(store_, account, MailPeers::password("alice")));

    // No inbox folder stored: the watch takes "INBOX". The callback asks it to
    // stop, and it ends before waiting again.
    start(account.id, true);
    ASSERT_EQ(deliver_until_woken("alice"), 1);
    thread_.join();
    EXPECT_TRUE(result_) << result_.error().full();
    EXPECT_EQ(changes_, 1);

    // The stored inbox, stopped during a wait: the change that ends the wait
    // is not reported.
    seed_account("alice");
    wait_until_listed("alice", false);  // the first watch's session has ended
    stop_->store(false);
    changes_ = 0;
    start(account.id, false);
    ASSERT_EQ(deliver_until_woken("alice"), 1);
    auto result = stop_and_join("alice");
    EXPECT_TRUE(result) << result.error().full();
    EXPECT_EQ(changes_, 1);
}

TEST_F(InboxWatch, FlagChangesAndExpungesWakeItAndADroppedConnectionEndsIt) {
    Account account = seed_account("alice");
    start(account.id, false);
    ASSERT_EQ(deliver_until_woken("alice"), 1);

    // The watch is past its first wait: each later change wakes it once.
    int expected = 1;
    for (std::vector<std::string> change : {std::vector<std::string>{"flags", "add", "-u", "alice", "\\Flagged",
                                                                      "mailbox", "INBOX", "all"},
                                            std::vector<std::string>{"expunge", "-u", "alice", "mailbox", "INBOX",
                                                                      "all"}}) {
        peers_.doveadm(change);
        ++expected;
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(woke_.wait_for(lock, 30s, [&] { return changes_ >= expected; })) << change[0];
    }

    peers_.doveadm({"kick", "alice"});
    thread_.join();
    EXPECT_FALSE(result_);
}

// With a stop flag to look at every 20 ms, one IDLE stays open through a
// quiet second: DONE goes only with the stop.
TEST_F(InboxWatch, AQuietInboxHoldsOneIdleUntilTheStop) {
    const Account account = seed_account("alice");
    const auto log = peers_.log_commands("alice");
    EngineTimings timings;
    timings.waits.stop_check = 20ms;
    start(timings, account.id, false);
    ASSERT_TRUE(logged(log, "IDLE", 1));
    std::this_thread::sleep_for(1s);  // the quiet period whose commands are counted
    stop_->store(true);
    thread_.join();
    EXPECT_TRUE(result_) << result_.error().full();
    EXPECT_EQ(log.count("IDLE"), 1u);
    EXPECT_EQ(log.count("DONE"), 1u);
    EXPECT_EQ(changes_, 0);
}

// An IDLE is renewed when it has been open for the renewal time, and ended
// with each wait; through both the session stays in step, so a delivery
// still wakes the watch.
TEST_F(InboxWatch, IdleIsRenewedAndEndedWithEachWait) {
    struct Case {
        const char* name;
        std::chrono::milliseconds wait;
        std::chrono::milliseconds renewal;
    };
    const Account account = seed_account("alice");
    for (const Case& c : {Case{"renewed", 30s, 200ms}, Case{"wait ended", 200ms, 30min}}) {
        SCOPED_TRACE(c.name);
        const auto log = peers_.log_commands("alice");
        EngineTimings timings;
        timings.watch_wait = c.wait;
        timings.waits.idle_renewal = c.renewal;
        stop_->store(false);
        changes_ = 0;
        start(timings, account.id, true);
        ASSERT_TRUE(logged(log, "IDLE", 3));
        EXPECT_GE(log.count("DONE"), 2u);
        ASSERT_EQ(deliver_until_woken("alice"), 1);
        thread_.join();
        EXPECT_TRUE(result_) << result_.error().full();
        wait_until_listed("alice", false);
    }
}

TEST_F(InboxWatch, UnknownAccountFailsAtOnce) {
    EXPECT_EQ(engine_.watch_inbox(store_, "acct-none", stop_, [] { FAIL(); }).error().full(),
              "Account non trovato");
}

}  // namespace
}  // namespace quillery::testing
