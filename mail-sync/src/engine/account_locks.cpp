/*
 * Hands out one mutex per account from a table that is itself guarded by a poisonable mutex.
 * Locking an account takes the table mutex only to find or create the entry, then waits on the
 * account's own mutex, so a long wait there does not block other accounts.
 */
#include "engine/account_locks.h"

#include <exception>

namespace quillery {

// The count at entry is the baseline: a guard created during unwinding at count 1 poisons only if
// destroyed at 2 or more.
PoisonableMutex::Guard::Guard(PoisonableMutex& owner, std::unique_lock<std::mutex> lock)
    : owner_(&owner), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

PoisonableMutex::Guard::Guard(Guard&& other) noexcept
    : owner_(other.owner_), lock_(std::move(other.lock_)), exceptions_at_entry_(other.exceptions_at_entry_) {
    // Leaves the moved-from guard unable to poison the mutex.
    other.owner_ = nullptr;
}

PoisonableMutex::Guard::~Guard() {
    // Marked before unlocking so the next holder sees it.
    if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_.store(true);
}

Result<PoisonableMutex::Guard> PoisonableMutex::lock(std::string_view poisoned_text) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Checked once the mutex is held, so a mark set by the previous holder is seen.
    if (poisoned_.load()) return fail(std::string(poisoned_text));
    return Guard(*this, std::move(lock));
}

Result<AccountLock> AccountLockTable::account_lock(const std::string& account_id) {
    auto guard = table_mutex_.lock(kLockTableUnavailable);
    if (!guard) return fail(guard.error());
    AccountLock& entry = locks_[account_id];
    if (!entry) entry = std::make_shared<PoisonableMutex>();
    return entry;
}

Result<HeldAccountLock> AccountLockTable::lock_account(const std::string& account_id) {
    auto lock = account_lock(account_id);
    if (!lock) return fail(lock.error());
    auto guard = (*lock)->lock(kAccountLockUnavailable);
    if (!guard) return fail(guard.error());
    return HeldAccountLock(std::move(*lock), std::move(*guard));
}

Result<void> AccountLockTable::remove(const std::string& account_id) {
    auto guard = table_mutex_.lock(kLockTableUnavailable);
    if (!guard) return fail(guard.error());
    locks_.erase(account_id);
    return {};
}

}  // namespace quillery
