// What the desktop program checks for updates: the feed address and one check.
#pragma once

#include "store/preferences.h"
#include "updates/update_check.h"

#include <string>

namespace quillery {

struct InstallLocation;
struct PackageTrust;

// The update feed: its address (empty when none is configured) and one
// check of it; the program's is FeedUpdater (updates/updater.h). A package
// is installed where the platform says and checked with the release key.
class Updater {
public:
    virtual ~Updater() = default;
    virtual std::string feed_url() const = 0;
    // Runs on the check's own thread: a newer version's offer, none, or an error.
    virtual UpdateCheckOutcome check(const std::string& feed, UpdatesChannel channel) = 0;
    // Whether this program may update itself in place (updates/update_install.h).
    virtual InstallLocation install_location() const;
    // The key a package must be signed with, and where it is downloaded to:
    // the built-in release key and the system's temporary folder.
    virtual PackageTrust package_trust() const;
};

}  // namespace quillery
