/*
 * Exercises the table of per-account locks and the mutex beneath it, with real threads where
 * blocking matters. The tests check that one account shares one lock, that its holders exclude
 * each other, and that other accounts are not held up. The last ones cover removal of an entry and
 * poisoning, where a holder that leaves by an exception makes later locks of its account fail.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/account_locks.h"

namespace quillery {
namespace {

TEST(AccountLockTable, OneLockPerAccountCreatedOnFirstUse) {
    AccountLockTable table;
    auto first = table.account_lock("a1");
    auto again = table.account_lock("a1");
    auto other = table.account_lock("a2");
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->get(), again->get());
    EXPECT_NE(first->get(), other->get());
}

TEST(AccountLockTable, SameAccountSerialises) {
    AccountLockTable table;
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    int inside = 0;  // deliberately unsynchronised: only the account lock guards it
    int most_inside = 0;
    long total = 0;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // All threads wait here until the eighth arrives, so they contend for the lock
            // together instead of running one after another.
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                auto held = table.lock_account("a1");
                ASSERT_TRUE(held);
                ++inside;
                // Two threads inside at once could raise this to 2. Lost updates would also leave
                // total short of 8 * 200 = 1600.
                most_inside = std::max(most_inside, inside);
                ++total;
                --inside;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(most_inside, 1);
    EXPECT_EQ(total, long{kThreads} * kRounds);
}

TEST(AccountLockTable, HeldAccountDoesNotBlockAnother) {
    AccountLockTable table;
    auto held = table.lock_account("a1");
    ASSERT_TRUE(held);
    std::latch other_done(1);
    std::thread other([&] {
        auto second = table.lock_account("a2");
        EXPECT_TRUE(second);
        other_done.count_down();
    });
    // Would hang (and time out) if a2 waited for a1.
    other_done.wait();
    other.join();
}

TEST(AccountLockTable, WaiterRunsAfterTheHolderReleases) {
    AccountLockTable table;
    std::atomic<bool> released{false};
    bool saw_release = false;
    std::latch waiter_started(1);
    std::thread waiter;
    {
        auto held = table.lock_account("a1");
        ASSERT_TRUE(held);
        waiter = std::thread([&] {
            waiter_started.count_down();
            auto second = table.lock_account("a1");
            EXPECT_TRUE(second);
            saw_release = released.load();
        });
        // Once the waiter runs, released is set while held still owns the lock. held is destroyed
        // only at the closing brace, so a waiter that gets the lock must read true.
        waiter_started.wait();
        released = true;
    }
    waiter.join();
    EXPECT_TRUE(saw_release);
}

TEST(AccountLockTable, RemovedEntryLeavesHeldHandleAliveAndNextUseGetsAFreshLock) {
    AccountLockTable table;
    auto old_lock = table.account_lock("a1");
    ASSERT_TRUE(old_lock);
    ASSERT_TRUE(table.remove("a1"));
    auto fresh = table.account_lock("a1");
    ASSERT_TRUE(fresh);
    // old_lock still keeps the first mutex alive, so its address cannot be reused and differing
    // pointers prove a new lock.
    EXPECT_NE(old_lock->get(), fresh->get());
    EXPECT_TRUE((*old_lock)->lock(kAccountLockUnavailable));
    EXPECT_TRUE(table.remove("never-used"));
}

TEST(AccountLockTable, HolderEndingAbnormallyPoisonsOnlyItsAccount) {
    AccountLockTable table;
    try {
        auto held = table.lock_account("a1");
        ASSERT_TRUE(held);
        throw std::runtime_error("unexpected");
    } catch (const std::runtime_error&) {
    }
    // The second attempt shows that a refused lock does not clear the poison.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto again = table.lock_account("a1");
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().full(), "Lock account non disponibile");
    }
    EXPECT_TRUE(table.lock_account("a2"));
}

TEST(PoisonableMutex, LockTakenDuringUnwindingIsNotPoisonedByIt) {
    PoisonableMutex mutex;
    struct LocksInDestructor {
        PoisonableMutex& mutex;
        // This lock is taken and released while the exception is already in flight. Poisoning must
        // therefore depend on an exception that began while the lock was held, not merely on one
        // being active at release.
        ~LocksInDestructor() { EXPECT_TRUE(mutex.lock(kLockTableUnavailable)); }
    };
    try {
        LocksInDestructor cleanup{mutex};
        throw std::runtime_error("unexpected");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(mutex.poisoned());
}

}  // namespace
}  // namespace quillery
