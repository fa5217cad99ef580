// The two figures of the home view that the data snapshot does not carry:
// the mail received today and the newest mail awaiting a reply. Computed in
// the background once per key (data revision, local day, awaiting days) and
// applied only while that key is still the one pending.
#pragma once

#include "models/message.h"
#include "models/store_time.h"

#include <date/date.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillery {

class MailArchive;
class Shell;

struct HomeSummaryKey {
    std::uint64_t data_revision = 0;
    date::year_month_day day{};
    std::uint32_t awaiting_days = 0;
    bool operator==(const HomeSummaryKey&) const = default;
};

struct HomeSummary {
    std::uint64_t received_today = 0;
    std::vector<MailMessage> awaiting;
    std::optional<HomeSummaryKey> computed_key;
    std::optional<HomeSummaryKey> pending_key;
};

struct HomeSummaryResult {
    std::uint64_t received_today = 0;
    std::vector<MailMessage> awaiting;
};

// The job's body: failures give 0 and an empty list, unreported.
HomeSummaryResult compute_home_summary(const MailArchive& store, UtcTime since, std::uint32_t awaiting_days);

// Starts the computation for the current key unless it is computed or pending;
// in demo mode it runs at once.
void refresh_home_summary(Shell& shell, HomeSummary& summary, UtcTime now);

// The job's result, kept only when its key is still the pending one.
void apply_home_summary(HomeSummary& summary, Shell& shell, const HomeSummaryKey& key, HomeSummaryResult result);

}  // namespace quillery
