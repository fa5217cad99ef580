/*
 * Connects the inbox watchers to MailApp: one function packs the app's store, transport, executor
 * and callbacks into a service bundle, and the others pass that bundle with the app's watch state
 * to the watcher functions of the same names. Syncs run as the app's background work, and changes
 * come back through inbox_changed.
 */
#include "app/inbox_watching.h"

#include "app/mail_app.h"
#include "app/new_mail_announcement.h"
#include "app/tray_commands.h"

namespace quillery {

InboxWatchServices inbox_watch_services(MailApp& app) {
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    return {
        .store = app.store,
        .transport = app.transport,
        .executor = app.executor,
        .owner = weak,
        .folders = [&app]() -> const std::vector<Folder>& { return app.folders; },
        .spawn_sync =
            [&app](std::function<Result<InboxSyncResult>()> work, std::function<void(Result<InboxSyncResult>)> done) {
                app.spawn_work<Result<InboxSyncResult>>(
                    std::move(work), [done = std::move(done)](MailApp&, Result<InboxSyncResult> result) {
                        done(std::move(result));
                    });
            },
        .inbox_changed =
            [weak](std::vector<MailMessage> recent_unread) {
                // A change may arrive after the app is gone; it is then dropped.
                auto owner = weak.lock();
                if (!owner) return;
                owner->reload_data();
                announce_new_mail(*owner, std::move(recent_unread));
            },
    };
}

void start_access_watch(MailApp& app) {
    rebuild_tray_menu(app);
    start_access_watch(app.inbox_watch, app.is_demo, app.accounts, inbox_watch_services(app));
}

// The argument types select the watchers' overload, so this does not call itself.
void start_inbox_watchers(MailApp& app) { start_inbox_watchers(app.inbox_watch, app.accounts, inbox_watch_services(app)); }

void sync_inbox_now(MailApp& app, std::string account_id) {
    sync_inbox_now(app.inbox_watch, inbox_watch_services(app), std::move(account_id));
}

}  // namespace quillery
