// The inbox watch against Dovecot's IDLE: it wakes on a delivery and ends
// when its stop flag is set, without a callback for the wait that saw the stop.
#include <condition_variable>
#include <mutex>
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
    void start(const std::string& account_id, bool stop_on_first_change) {
        thread_ = std::thread([this, account_id, stop_on_first_change] {
            result_ = engine_.watch_inbox(store_, account_id, stop_, [this, stop_on_first_change] {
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

TEST_F(InboxWatch, UnknownAccountFailsAtOnce) {
    EXPECT_EQ(engine_.watch_inbox(store_, "acct-none", stop_, [] { FAIL(); }).error().full(),
              "Account non trovato");
}

}  // namespace
}  // namespace quillery::testing
