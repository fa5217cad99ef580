/*
 * Keeps the received count and the awaiting list in step with the archive. A refresh builds a key
 * from the snapshot revision, local day and awaiting-days preference, and stops if that key is
 * computed or pending. Otherwise a job queries the archive, and its result is stored only if no
 * newer key has taken its place.
 */
#include "home/home_summary.h"

#include "home/home_dates.h"
#include "shell/shell.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::uint64_t kAwaitingRows = 5;

}  // namespace

HomeSummaryResult compute_home_summary(const MailArchive& store, UtcTime since, std::uint32_t awaiting_days) {
    HomeSummaryResult result;
    // Negative counts are clamped before the cast, since -1 would turn into the largest 64-bit
    // value.
    if (auto count = store.count_inbox_since(std::nullopt, since))
        result.received_today = static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0));
    // A preference of 0 days is queried as 1, though the key keeps the 0.
    const auto days = static_cast<std::int64_t>(std::max<std::uint32_t>(awaiting_days, 1));
    if (auto awaiting = store.awaiting_reply_messages(days, kAwaitingRows)) result.awaiting = std::move(*awaiting);
    return result;
}

void refresh_home_summary(Shell& shell, HomeSummary& summary, UtcTime now) {
    const LocalDayStart start = local_day_start(now, local_zone());
    const HomeSummaryKey key{shell.snapshot_revision(), start.day, shell.user_preferences().awaiting_reply_days};
    if (summary.computed_key == key || summary.pending_key == key) return;
    const std::uint32_t days = key.awaiting_days;
    if (shell.demo_mode()) {
        HomeSummaryResult result = compute_home_summary(shell.archive(), start.since, days);
        summary.received_today = result.received_today;
        summary.awaiting = std::move(result.awaiting);
        summary.computed_key = key;
        return;
    }
    // Set before the job starts, so that further refreshes with this key return early instead of
    // starting it again.
    summary.pending_key = key;
    MailArchive store = shell.archive();
    // The callback holds `summary` by reference, so the summary must outlive the job.
    shell.spawn_work<HomeSummaryResult>(
        [store = std::move(store), since = start.since, days] { return compute_home_summary(store, since, days); },
        [key, &summary](Shell& s, HomeSummaryResult result) { apply_home_summary(summary, s, key, std::move(result)); });
}

void apply_home_summary(HomeSummary& summary, Shell& shell, const HomeSummaryKey& key, HomeSummaryResult result) {
    if (summary.pending_key != key) return;
    summary.received_today = result.received_today;
    summary.awaiting = std::move(result.awaiting);
    summary.computed_key = key;
    summary.pending_key.reset();
    shell.redraw();
}

}  // namespace quillery
