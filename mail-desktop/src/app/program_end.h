// The end of the program once its run loop has returned: the root view goes
// (its inbox watchers are told to stop), the jobs still running, the outbox's
// send among them, and the watchers get time to finish, and the store is
// closed, which folds its write-ahead log into the database file.
#pragma once

#include "store/mail_archive.h"

#include <chrono>

namespace quillery {

// Long enough for a send in flight: each step of an SMTP exchange times out
// after 30 s. Jobs still running later meet a closed store and end with it.
inline constexpr std::chrono::milliseconds kLongestEndWait{60'000};
// A stopped watcher leaves its IDLE within a second and logs out; one stuck
// on an unanswering server is left behind.
inline constexpr std::chrono::milliseconds kLongestWatcherEndWait{5'000};

void end_program_work(const MailArchive& store, std::chrono::milliseconds longest_wait = kLongestEndWait);

}  // namespace quillery
