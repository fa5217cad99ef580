// The engine's only state: a table of per-account locks that serialise all
// server work on one account while other accounts run in parallel.
//
// A lock whose holder ended abnormally (left by an exception) is poisoned and
// refuses every later use; the mark is never cleared.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/error.h"

namespace quillery {

inline constexpr std::string_view kAccountLockUnavailable = "Lock account non disponibile";
inline constexpr std::string_view kLockTableUnavailable = "Lock sincronizzazione non disponibile";

class PoisonableMutex {
public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        friend class PoisonableMutex;
        Guard(PoisonableMutex& owner, std::unique_lock<std::mutex> lock);

        PoisonableMutex* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_;
    };

    // Blocks until the mutex is free; fails with the given text when poisoned.
    Result<Guard> lock(std::string_view poisoned_text);
    bool poisoned() const { return poisoned_.load(); }

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
};

using AccountLock = std::shared_ptr<PoisonableMutex>;

// The account lock held for one operation; it keeps the lock alive even after
// its entry has left the table.
class HeldAccountLock {
public:
    HeldAccountLock(AccountLock lock, PoisonableMutex::Guard guard)
        : lock_(std::move(lock)), guard_(std::move(guard)) {}

private:
    AccountLock lock_;
    PoisonableMutex::Guard guard_;  // released before lock_ is dropped
};

class AccountLockTable {
public:
    // The account's lock, created unlocked when absent. The table mutex is
    // released before the caller locks the account lock.
    Result<AccountLock> account_lock(const std::string& account_id);
    // account_lock, then the account lock itself, held until the result is dropped.
    Result<HeldAccountLock> lock_account(const std::string& account_id);
    // Fails only when the table is poisoned.
    Result<void> remove(const std::string& account_id);

private:
    PoisonableMutex table_mutex_;
    std::unordered_map<std::string, AccountLock> locks_;
};

}  // namespace quillery
