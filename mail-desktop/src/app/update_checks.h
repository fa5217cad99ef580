// The updater's life in the main window: the start-up clean-up, the
// scheduled checks, the update button's action in every phase, following a
// package job back to the window, and the update applied at quit. All of it
// runs on the UI thread against MailApp's updater fields.
#pragma once

#include "core/channel.h"
#include "updates/changelog_sheet.h"
#include "updates/update_check.h"
#include "updates/update_package.h"

#include <memory>
#include <string>

namespace quillery {

class MailApp;
class Shell;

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

// Looks at the job every 120 ms (each look repaints the progress label) and
// hands its single outcome to finish_package_job.
void watch_package_job(std::shared_ptr<Receiver<PackageOutcome>> job, std::weak_ptr<MailApp> app);
void finish_package_job(MailApp& app, PackageOutcome outcome);

// The quit observer: a Ready update's installer is started without relaunch.
void apply_update_on_quit(MailApp& app);

// The what's-new sheet's buttons: close closes it; install closes it, then
// the update button's action of the current phase runs.
ChangelogActions changelog_actions(Shell& shell);

}  // namespace quillery
