#include "home/home_summary.h"

#include "app/mail_app.h"
#include "home/home_dates.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::uint64_t kAwaitingRows = 5;

}  // namespace

HomeSummaryResult compute_home_summary(const MailArchive& store, UtcTime since, std::uint32_t awaiting_days) {
    HomeSummaryResult result;
    if (auto count = store.count_inbox_since(std::nullopt, since))
        result.received_today = static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0));
    const auto days = static_cast<std::int64_t>(std::max<std::uint32_t>(awaiting_days, 1));
    if (auto awaiting = store.awaiting_reply_messages(days, kAwaitingRows)) result.awaiting = std::move(*awaiting);
    return result;
}

void refresh_home_summary(const std::shared_ptr<MailApp>& app, UtcTime now) {
    const LocalDayStart start = local_day_start(now, local_zone());
    const HomeSummaryKey key{app->data_revision, start.day, app->preferences.awaiting_reply_days};
    HomeSummary& summary = app->home;
    if (summary.computed_key == key || summary.pending_key == key) return;
    const std::uint32_t days = key.awaiting_days;
    if (app->is_demo) {
        HomeSummaryResult result = compute_home_summary(app->store, start.since, days);
        summary.received_today = result.received_today;
        summary.awaiting = std::move(result.awaiting);
        summary.computed_key = key;
        return;
    }
    summary.pending_key = key;
    MailArchive store = app->store;
    app->spawn_work<HomeSummaryResult>(
        [store = std::move(store), since = start.since, days] { return compute_home_summary(store, since, days); },
        [key](MailApp& self, HomeSummaryResult result) { apply_home_summary(self, key, std::move(result)); });
}

void apply_home_summary(MailApp& app, const HomeSummaryKey& key, HomeSummaryResult result) {
    HomeSummary& summary = app.home;
    if (summary.pending_key != key) return;
    summary.received_today = result.received_today;
    summary.awaiting = std::move(result.awaiting);
    summary.computed_key = key;
    summary.pending_key.reset();
    app.notify();
}

}  // namespace quillery
