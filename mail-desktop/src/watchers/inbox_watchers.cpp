#include "watchers/inbox_watchers.h"

#include "app/mail_app.h"
#include "app/new_mail.h"
#include "app/new_mail_announcement.h"
#include "app/tray_commands.h"
#include "net/tls_stream.h"
#include "watchers/inbox_watch_loop.h"
#include "watchers/running_watchers.h"

#include <algorithm>
#include <unordered_set>

namespace quillery {

namespace {

// Takes the changes one after another on the UI thread, each after 400 ms.
// While it waits for a value it is armed: a value's arrival (on a watcher
// thread) posts one pump to the UI thread.
struct ChangeReceiverTask : std::enable_shared_from_this<ChangeReceiverTask> {
    ChangeReceiverTask(std::weak_ptr<MailApp> a, Receiver<std::string> r, ShellExecutor e)
        : app(std::move(a)), receiver(std::move(r)), executor(std::move(e)) {}

    std::weak_ptr<MailApp> app;
    Receiver<std::string> receiver;
    ShellExecutor executor;
    bool armed = false;

    void pump() {
        if (app.expired()) return;
        auto id = receiver.try_receive();
        if (!id) {
            armed = true;
            std::weak_ptr<ChangeReceiverTask> weak = weak_from_this();
            auto to_ui = executor.to_ui;
            receiver.on_arrival([weak, to_ui] {
                to_ui([weak] {
                    auto self = weak.lock();
                    if (!self || !self->armed) return;
                    self->armed = false;
                    self->pump();
                });
            });
            return;
        }
        std::weak_ptr<ChangeReceiverTask> weak = weak_from_this();
        executor.after(kInboxChangeDelay, [weak, id = std::move(*id)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            auto owner = self->app.lock();
            if (!owner) return;
            sync_inbox_now(*owner, std::move(id));
            self->pump();
        });
    }
};

const Folder* find_inbox(const std::vector<Folder>& folders, const std::string& account_id) {
    auto it = std::find_if(folders.begin(), folders.end(), [&](const Folder& folder) {
        return folder.accountId == account_id && folder.role == FolderRole::inbox;
    });
    return it == folders.end() ? nullptr : &*it;
}

}  // namespace

void start_access_watch(MailApp& app) {
    rebuild_tray_menu(app);
    if (app.is_demo || app.inbox_watch.access_sender) return;
    auto [sender, receiver] = make_channel<std::string>();
    app.inbox_watch.access_sender = std::move(sender);
    auto task = std::make_shared<ChangeReceiverTask>(std::static_pointer_cast<MailApp>(app.shared_from_this()),
                                                     std::move(receiver), app.executor);
    // MailApp keeps the receiving end: the channel closes when MailApp goes.
    app.inbox_watch.change_receiver = task;
    task->pump();
    start_inbox_watchers(app);
}

void start_inbox_watchers(MailApp& app) {
    InboxWatchState& watch = app.inbox_watch;
    if (!watch.access_sender) return;
    std::unordered_set<std::string> listed;
    for (const Account& account : app.accounts) listed.insert(account.id);
    for (auto it = watch.watchers.begin(); it != watch.watchers.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second.stop) it->second.stop->store(true);
        it = watch.watchers.erase(it);
    }
    for (const Account& account : app.accounts) {
        if (watch.watchers.contains(account.id)) continue;
        StopFlag stop = new_cancel_flag();
        watch.watchers[account.id] = InboxWatch{stop};
        WatcherThreadState state{account.id, stop, app.transport, app.store, *watch.access_sender};
        try {
            auto running = std::make_shared<RunningWatcher>();
            app.executor.thread(kInboxWatchThreadName, [state = std::move(state), running]() mutable {
                inbox_watch_loop(std::move(state));
                net::release_thread_tls_state();
                running.reset();
            });
        } catch (...) {
            // No thread could be made: the entry stays, so no new attempt while the account is listed.
        }
    }
}

void sync_inbox_now(MailApp& app, std::string account_id) {
    InboxWatchState& watch = app.inbox_watch;
    if (watch.syncing.contains(account_id)) {
        watch.sync_again.insert(std::move(account_id));
        return;
    }
    const Folder* inbox = find_inbox(app.folders, account_id);
    if (!inbox) return;
    watch.syncing.insert(account_id);
    MailArchive store = app.store;
    std::shared_ptr<MailTransport> transport = app.transport;
    app.spawn_work<Result<InboxSyncResult>>(
        [folder = *inbox, store, transport] { return inbox_sync_job(folder, store, *transport); },
        [account_id](MailApp& self, Result<InboxSyncResult> result) {
            finish_inbox_sync(self, account_id, std::move(result));
        });
}

Result<InboxSyncResult> inbox_sync_job(const Folder& inbox, const MailArchive& store, MailTransport& transport,
                                       const std::function<UtcTime()>& clock) {
    MessageQuery query;
    query.accountIds = IdSet{inbox.accountId};
    query.role = FolderRole::inbox;
    query.unreadOnly = true;
    query.limit = kAnnouncedInboxMessages;
    // What the store held before this sync is known, also right after a
    // start: only mail this sync brings in is new. When that cannot be read
    // the change is still fetched, and all recent unread mail counts as new
    // (announce_new_mail still drops what it announced before).
    auto before = store.load_messages(query);
    const auto known = before ? message_id_set(std::move(*before)) : std::unordered_set<std::string>{};
    auto synced = transport.sync_folder(store, inbox);
    if (!synced) return fail(synced.error());
    InboxSyncResult result;
    result.new_messages = *synced;
    if (result.new_messages == 0) return result;
    auto messages = store.load_messages(query);
    if (!messages) return result;
    const UtcTime now = clock();
    result.recent_unread = new_messages_since(std::move(*messages), known, [now] { return now; });
    return result;
}

void finish_inbox_sync(MailApp& app, const std::string& account_id, Result<InboxSyncResult> result) {
    InboxWatchState& watch = app.inbox_watch;
    watch.syncing.erase(account_id);
    if (result && result->new_messages > 0) {
        app.reload_data();
        announce_new_mail(app, std::move(result->recent_unread));
    }
    if (watch.sync_again.erase(account_id) > 0) sync_inbox_now(app, account_id);
}

}  // namespace quillery
