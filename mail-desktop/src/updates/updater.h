// The updater's plain pieces: its timings, the program's feed, where a
// release sends the user and the demo's download. The shell drives them
// (app/update_checks.h); the network and disk work runs on plain threads
// that report one outcome each.
#pragma once

#include "updates/update_source.h"
#include "core/channel.h"
#include "updates/update_check.h"
#include "updates/update_package.h"

#include <chrono>
#include <string>

namespace quillery {

inline constexpr std::chrono::seconds kFirstUpdateCheck{8};
inline constexpr std::chrono::seconds kUpdateCheckInterval{86400};
inline constexpr std::chrono::milliseconds kProgressRefresh{120};
// The clean-up, every check and the demo's download each run on a thread of
// their own under this name.
inline constexpr const char* kUpdateThreadName = "quillery-update";

// The feed of this build: QUILLERY_UPDATE_FEED or the built-in address (empty
// unless the build sets one), fetched and read on the check's own thread.
class FeedUpdater final : public Updater {
public:
    std::string feed_url() const override;
    UpdateCheckOutcome check(const std::string& feed, UpdatesChannel channel) override;
};

// QUILLERY_OFFLINE is exactly "1".
bool updater_offline();

// Where a release sends the user: its own page, or the product's site.
std::string release_page_address(const AvailableUpdate& offer);

// The demo's download: 100 steps, a pause for "Verifica…", then an update
// without installer.
struct DemoDownloadPace {
    std::chrono::milliseconds step{18};
    std::chrono::milliseconds verify{500};
};
void simulate_update_download(const std::string& version, const UpdateDownloadProgress& progress,
                              const Sender<PackageOutcome>& outcome, DemoDownloadPace pace = {});

}  // namespace quillery
