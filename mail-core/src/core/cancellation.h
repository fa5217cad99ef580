// The cancel (or stop) flag of a long operation and the error value a
// cancelled one ends with.
#pragma once

#include <atomic>
#include <memory>

#include "core/error.h"

namespace quillery {

// Shared by the requester, which sets it, and the worker, which only reads it.
// The identity of the flag object names the job.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

inline CancelFlag new_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

inline bool is_set(const CancelFlag& flag) { return flag && flag->load(std::memory_order_acquire); }

inline Error cancelled() { return Error(ErrorKind::cancelled, "Operazione annullata"); }

// True when the error or one of its causes is the cancellation.
inline bool is_cancelled(const Error& error) { return error.is(ErrorKind::cancelled); }

}  // namespace quillery
