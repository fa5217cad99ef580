/*
 * Ties the update check to this build's feed, install location and key, and gives the shell its
 * offline switch, release address and demo download.
 */
#include "updates/updater.h"

#include "updates/update_build_config.h"
#include "updates/update_install.h"

#include <cstdlib>
#include <thread>

namespace quillery {

InstallLocation Updater::install_location() const { return check_install_location(); }

PackageTrust Updater::package_trust() const { return built_in_package_trust(); }

std::string FeedUpdater::feed_url() const { return update_feed_url(); }

UpdateCheckOutcome FeedUpdater::check(const std::string& feed, UpdatesChannel channel) {
    // The check runs on the calling thread and its outcome is read without waiting, so an outcome
    // counts only if it was sent before run_update_check returned; an empty channel becomes an
    // error.
    auto [sender, receiver] = make_channel<UpdateCheckOutcome>();
    run_update_check(feed, channel == UpdatesChannel::beta, sender);
    if (auto outcome = receiver.try_receive()) return std::move(*outcome);
    return fail("controllo interrotto");
}

bool updater_offline() {
    const char* value = std::getenv("QUILLERY_OFFLINE");
    return value != nullptr && std::string_view(value) == "1";
}

std::string release_page_address(const AvailableUpdate& offer) {
    return offer.url ? *offer.url : std::string(kProductSite);
}

void simulate_update_download(const std::string& version, const UpdateDownloadProgress& progress,
                              const Sender<PackageOutcome>& outcome, DemoDownloadPace pace) {
    // Progress ends at exactly 100; at the default pace the steps take at least 1.8 s and the
    // whole demo 2.3 s.
    for (std::uint64_t step = 1; step <= 100; ++step) {
        std::this_thread::sleep_for(pace.step);
        progress->store(step);
    }
    std::this_thread::sleep_for(pace.verify);
    outcome.send(PreparedUpdate{version, std::nullopt, {}});
}

}  // namespace quillery
