/*
 * Carries an update from a check to its installation through MailApp's updater fields. A scheduled
 * tick or a manual press reaches check_for_updates, which asks the feed on a worker thread and
 * posts the result back to finish_update_check. That fills available_update, from which
 * install_update starts a package job while the phase is Idle. watch_package_job polls the job's
 * channel until finish_package_job sets the phase to Ready or back to Idle. A Ready update is
 * applied by a second press, which relaunches, or when the program quits.
 */
#include "app/update_checks.h"

#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "updates/update_folders.h"
#include "updates/update_install.h"
#include "updates/updater.h"

#include <QCoreApplication>

namespace quillery {

namespace {

// MailApp must already be owned by a shared_ptr, otherwise shared_from_this throws. Timers and
// threads keep only the weak pointer, so pending work does not keep MailApp alive.
std::weak_ptr<MailApp> weak_of(MailApp& app) { return std::static_pointer_cast<MailApp>(app.shared_from_this()); }

// Scheduled checks: the first after 8 s, then one every day counted from the
// end of the previous wait, for as long as MailApp lives.
void schedule_update_check(const std::weak_ptr<MailApp>& weak, std::chrono::seconds delay) {
    auto app = weak.lock();
    if (!app) return;
    app->executor.after(delay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        automatic_update_check(*self);
        // Armed again even when the tick made no check, so automatic updates switched on later
        // take effect at the next tick.
        schedule_update_check(weak, kUpdateCheckInterval);
    });
}

void open_release_page(MailApp& app, const AvailableUpdate& offer) {
    if (app.hooks.open_web_link) app.hooks.open_web_link(release_page_address(offer));
}

// One outcome from a job's thread, taken on the UI thread: the job's value,
// or "installazione interrotta" when its thread ended without one.
std::optional<PackageOutcome> take_outcome(Receiver<PackageOutcome>& job) {
    if (auto outcome = job.try_receive()) return outcome;
    if (job.closed()) return PackageOutcome(fail("installazione interrotta"));
    return std::nullopt;
}

// The offer must carry a payload, which install_when_idle checks before calling. The same progress
// object goes to the job and into the phase, so the window can show what the job's thread reports.
void start_download(MailApp& app, const AvailableUpdate& offer) {
    const Payload& payload = *offer.payload;
    app.update_status.reset();
    UpdateDownloadProgress progress = new_download_progress();
    app.update_phase.state = UpdatePhase::Downloading{progress, payload.size};
    app.notify();
    auto job = start_package_job({payload.url, payload.sha256, payload.signature, payload.size, offer.version, progress},
                                 app.updater->package_trust(),
                                 [thread = app.executor.thread](std::function<void()> body) {
                                     thread(kUpdateThreadName, std::move(body));
                                 });
    watch_package_job(std::make_shared<Receiver<PackageOutcome>>(std::move(job)), weak_of(app));
}

void start_demo_download(MailApp& app, const std::string& version) {
    UpdateDownloadProgress progress = new_download_progress();
    // The total is 100 here, where a real download uses the payload's size in bytes.
    app.update_phase.state = UpdatePhase::Downloading{progress, 100};
    auto [sender, receiver] = make_channel<PackageOutcome>();
    app.executor.thread(kUpdateThreadName, [version, progress, outcome = std::move(sender)] {
        simulate_update_download(version, progress, outcome);
    });
    watch_package_job(std::make_shared<Receiver<PackageOutcome>>(std::move(receiver)), weak_of(app));
}

void install_when_idle(MailApp& app) {
    if (!app.available_update) return;
    // A copy, so the offer stays whole whatever happens to available_update during the calls
    // below.
    const AvailableUpdate offer = *app.available_update;
    // Tested before the install location is looked up, so the demo simulates a download wherever
    // the program runs from.
    if (app.is_demo) {
        start_demo_download(app, offer.version);
        return;
    }
    const InstallLocation location = app.updater->install_location();
    // With nothing that can be replaced in place, or no package in the offer, the user gets the
    // release page instead. This comes before the Failed case, so an offer without a payload opens
    // the page without showing the location's error.
    if (location.kind == InstallLocationKind::NotInstalled || !offer.payload) {
        open_release_page(app, offer);
        return;
    }
    if (location.kind == InstallLocationKind::Failed) {
        app.update_status = location.error;
        open_release_page(app, offer);
        app.notify();
        return;
    }
    start_download(app, offer);
}

void relaunch_with_update(MailApp& app) {
    if (app.is_demo) {
        app.show_toast(tr("Nella demo l'aggiornamento non viene installato."), ToastKind::Info);
        return;
    }
    UpdatePhase::Ready ready = *app.update_phase.ready();
    // The phase leaves Ready before the installer starts. The quit below fires aboutToQuit, and
    // apply_update_on_quit would otherwise find the same update and apply it a second time.
    app.update_phase.state = UpdatePhase::Idle{};
    if (auto started = apply_prepared_update(ready.update, true); !started) {
        // A failed start puts the update back, so the button can try again and quitting can still
        // apply it.
        app.update_phase.state = std::move(ready);
        app.show_toast(tr_args("Aggiornamento non riuscito: %@", {tr_error(started.error())}), ToastKind::Error);
        return;
    }
    QCoreApplication::quit();
}

}  // namespace

bool updates_configured(const MailApp& app) { return !app.updater->feed_url().empty(); }

void start_updater(MailApp& app) {
    const bool offline = updater_offline();
    if (app.is_demo) return;
    app.executor.thread(kUpdateThreadName, cleanup_update_folders);
    std::weak_ptr<MailApp> weak = weak_of(app);
    if (auto* core = QCoreApplication::instance()) {
        QObject::connect(core, &QCoreApplication::aboutToQuit, [weak] {
            if (auto self = weak.lock()) apply_update_on_quit(*self);
        });
    }
    // The clean-up and the quit handler above are set up even when offline or without a feed; only
    // the scheduled checks depend on both.
    if (offline || !updates_configured(app)) return;
    schedule_update_check(weak, kFirstUpdateCheck);
}

void automatic_update_check(MailApp& app) {
    if (app.preferences.updates_automatic && !app.update_phase.ready()) app.check_for_updates(false);
}

std::string update_action_label(const MailApp& app) { return update_action_label(app.update_phase); }

void install_update(MailApp& app) {
    if (app.update_phase.idle()) {
        install_when_idle(app);
    } else if (app.update_phase.ready()) {
        relaunch_with_update(app);
    }
    // While downloading, a press changes nothing.
}

void watch_package_job(std::shared_ptr<Receiver<PackageOutcome>> job, std::weak_ptr<MailApp> weak) {
    auto app = weak.lock();
    if (!app) return;
    // Looks at once, before any wait, so an outcome that is already there is handled in this call.
    if (auto outcome = take_outcome(*job)) {
        finish_package_job(*app, std::move(*outcome));
        return;
    }
    // Each look arms the next one, and this chain of timers is what holds the receiver. When
    // MailApp is gone the chain stops and the receiver is released.
    app->executor.after(kProgressRefresh, [job = std::move(job), weak] {
        auto self = weak.lock();
        if (!self) return;
        self->notify();
        watch_package_job(job, weak);
    });
}

void finish_package_job(MailApp& app, PackageOutcome outcome) {
    if (!outcome) {
        app.update_phase.state = UpdatePhase::Idle{};
        app.update_status = tr_args("Aggiornamento non riuscito: %@", {tr_error(outcome.error())});
    } else {
        // Copied first, because the outcome is moved into the phase before the toast needs the
        // version.
        const std::string version = outcome->version;
        app.update_phase.state = UpdatePhase::Ready{std::move(*outcome)};
        app.show_toast(tr_args("Quillery %@ è pronto: riavvia per completare l'aggiornamento.", {version}),
                       ToastKind::Info);
    }
    app.notify();
}

void apply_update_on_quit(MailApp& app) {
    if (app.is_demo) return;
    // Taking the phase out leaves a default one behind, so a second call finds no Ready update to
    // apply.
    UpdatePhase taken = std::exchange(app.update_phase, UpdatePhase{});
    if (const UpdatePhase::Ready* ready = taken.ready()) (void)apply_prepared_update(ready->update, false);
}

ChangelogActions changelog_actions(Shell& shell) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    return {[weak] {
                if (auto self = weak.lock()) self->close_sheet();
            },
            [weak] {
                if (auto self = weak.lock()) {
                    // The sheet closes first, so whatever the install shows, such as a toast, does
                    // not appear with the sheet still open.
                    self->close_sheet();
                    self->install_update();
                }
            }};
}

// ---- the checks, as MailApp runs them ----

void MailApp::check_for_updates(bool manual) {
    // One check at a time: a manual press during a scheduled check is dropped, and that check
    // still ends as a quiet one.
    if (is_demo || update_check_running) return;
    const std::string feed = updater->feed_url();
    if (feed.empty()) {
        // No feed in this build: nothing is fetched and no check happened; a
        // manual check says why.
        if (!manual) return;
        update_status = tr("Il server degli aggiornamenti non è ancora configurato in questa versione.");
        notify();
        return;
    }
    update_check_running = true;
    update_status.reset();
    notify();
    std::weak_ptr<MailApp> weak = weak_of(*this);
    // The feed and channel are copied on the UI thread, so the worker does not read MailApp's
    // fields. The weak pointer is locked only in the callback, back on the UI thread.
    executor.thread(kUpdateThreadName, [check = updater, feed, channel = preferences.updates_channel, to_ui = executor.to_ui, weak, manual] {
        auto outcome = std::make_shared<UpdateCheckOutcome>(fail("controllo interrotto"));
        try {
            *outcome = check->check(feed, channel);
        } catch (const std::exception& e) {
            *outcome = fail(std::string("controllo interrotto: ") + e.what());
        }
        to_ui([weak, outcome, manual] {
            if (auto app = weak.lock()) app->finish_update_check(std::move(*outcome), manual);
        });
    });
}

void MailApp::finish_update_check(UpdateCheckOutcome result, bool manual) {
    update_check_running = false;
    // Recorded for failed checks too.
    update_checked_at = utc_now();
    if (!result) {
        // A failed scheduled check stays silent, and an offer found earlier is kept. A successful
        // check replaces the offer, with nothing when there is no newer version.
        if (manual) update_status = tr_args("Controllo aggiornamenti non riuscito: %@", {tr_error(result.error())});
    } else {
        available_update = std::move(*result);
        if (!available_update && manual) show_toast(tr("Hai l'ultima versione."), ToastKind::Info);
    }
    notify();
}

}  // namespace quillery
