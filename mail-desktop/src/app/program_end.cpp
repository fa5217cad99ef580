/*
 * Spends one time budget on the jobs and then on the watchers before it closes the store; a failed
 * close is only reported to stderr.
 */
#include "app/program_end.h"

#include "app/main_window.h"
#include "qui/executor.h"
#include "watchers/running_watchers.h"

#include <algorithm>
#include <cstdio>

namespace quillery {

void end_program_work(const MailArchive& store, std::chrono::milliseconds longest_wait) {
    release_root_view();
    const auto started = std::chrono::steady_clock::now();
    (void)qui::wait_for_background_work(longest_wait);
    // The watchers get what the jobs left, up to 5 s: of 60 s, jobs taking 58 s leave 2 s, and
    // jobs taking 10 s leave the full 5 s.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    (void)wait_for_watchers_to_end(std::min(kLongestWatcherEndWait, std::max(longest_wait - waited, std::chrono::milliseconds(0))));
    if (auto closed = store.close(); !closed)
        std::fprintf(stderr, "Store: cannot close: %s\n", closed.error().full().c_str());
}

}  // namespace quillery
