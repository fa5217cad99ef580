// The updater's life in the desktop program: the start-up clean-up, the
// scheduled checks, the update button's action in every phase, following a
// package job back to the main window, and the update applied at quit. All
// of it runs on the UI thread against MailApp's updater fields; the network
// and disk work runs on plain threads that report one outcome each.
#pragma once

#include "updates/update_source.h"
#include "core/channel.h"
#include "updates/update_check.h"
#include "updates/update_package.h"

#include <chrono>
#include <memory>
#include <string>

namespace quillery {

class MailApp;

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

// Whether any check can be made: the feed address is not empty. Without one
// the Updates page says updates are not configured.
bool updates_configured(const MailApp& app);

// Once, while MailApp is built: the clean-up thread (not in demo mode), the
// scheduled checks (online, with a feed), and the install at quit.
void start_updater(MailApp& app);

// A tick of the scheduled checks: only with `updatesAutomatic` on and no
// update waiting to be applied.
void automatic_update_check(MailApp& app);

std::string update_action_label(const MailApp& app);

// The update button's action, whatever the phase.
void install_update(MailApp& app);

// Where a release sends the user: its own page, or the product's site.
std::string release_page_address(const AvailableUpdate& offer);

// Looks at the job every 120 ms (each look repaints the progress label) and
// hands its single outcome to finish_package_job.
void watch_package_job(std::shared_ptr<Receiver<PackageOutcome>> job, std::weak_ptr<MailApp> app);
void finish_package_job(MailApp& app, PackageOutcome outcome);

// The quit observer: a Ready update's installer is started without relaunch.
void apply_update_on_quit(MailApp& app);

// The demo's download: 100 steps, a pause for "Verifica…", then an update
// without installer.
struct DemoDownloadPace {
    std::chrono::milliseconds step{18};
    std::chrono::milliseconds verify{500};
};
void simulate_update_download(const std::string& version, const UpdateDownloadProgress& progress,
                              const Sender<PackageOutcome>& outcome, DemoDownloadPace pace = {});

}  // namespace quillery
