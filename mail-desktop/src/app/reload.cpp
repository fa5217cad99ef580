// Reading the data snapshot and installing it: one load in flight, and a
// request made meanwhile leads to exactly one more load.
#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "app/tray_commands.h"
#include "sender_icons/favicons.h"
#include "app/inbox_watching.h"

namespace quillery {

// In the demo the load runs inside this call and its result is installed before returning, so the
// two in-flight flags stay out of it.
void MailApp::reload_data() {
    if (is_demo) {
        apply_data_snapshot(load_data_snapshot(store, preferences.awaiting_reply_days, *snapshot_reuse));
        return;
    }
    if (reload_running) {
        // A flag, not a count: five requests during one load lead to one further load.
        reload_again = true;
        return;
    }
    reload_running = true;
    // The work captures copies and the handle to the reuse cache, not `this`, so it reads no
    // MailApp member while it runs.
    MailArchive store_ref = store;
    const std::uint32_t days = preferences.awaiting_reply_days;
    spawn_work<Result<DataSnapshot>>(
        [store_ref, days, reuse = snapshot_reuse] { return load_data_snapshot(store_ref, days, *reuse); },
        [](MailApp& app, Result<DataSnapshot> result) { app.finish_reload(std::move(result)); });
}

void MailApp::finish_reload(Result<DataSnapshot> result) {
    const bool again = reload_again;
    reload_running = false;
    reload_again = false;
    // Both flags are cleared before this call; with reload_running still true, reload_data() would
    // only set reload_again and no load would start. The result in hand predates the newer
    // request, so it is dropped.
    if (again) {
        reload_data();
        return;
    }
    apply_data_snapshot(std::move(result));
}

void MailApp::report_setting_error(const std::string& key, const Error& error) {
    const std::string text = key + "\n" + error.full();
    // The set remembers key plus error text, so a setting that stays unreadable across reloads is
    // reported once, while a different error for the same key is shown again.
    if (!reported_setting_errors.insert(text).second) return;
    show_toast(tr_args("Impostazione «%@» illeggibile: %@", {key, tr_error(error)}), ToastKind::Error);
}

void MailApp::apply_data_snapshot(Result<DataSnapshot> result) {
    // A failed load keeps the data already installed, and a waiting sync_pending stays set for the
    // next load that succeeds.
    if (!result) {
        show_toast(tr("Errore durante la lettura dei dati") + ": " + tr_error(result.error()), ToastKind::Error);
        return;
    }
    DataSnapshot& snap = *result;
    // Only the SnapshotData base is moved from; the members DataSnapshot adds are still intact and
    // are used below.
    static_cast<SnapshotData&>(*this) = std::move(static_cast<SnapshotData&>(snap));
    saved_filters_unreadable = false;
    for (const SettingReadError& failure : snap.setting_errors) {
        if (failure.key == "mail.savedFilters") saved_filters_unreadable = true;
        report_setting_error(failure.key, failure.error);
    }
    outbox.sent_copies = std::move(snap.sent_copies);
    set_outbox_items(std::move(snap.outbox));
    sender_icons::set_account_icon_domains({snap.icon_domains.begin(), snap.icon_domains.end()});
    ++data_revision;
    // start_sync_tick() sets this when a load is running at start, so the first sync waits until
    // the data is installed.
    if (sync_pending) {
        sync_pending = false;
        sync_now();
    }
    start_inbox_watchers(*this);
    rebuild_tray_menu(*this);
    notify();
}

}  // namespace quillery
