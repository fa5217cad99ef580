#include "watchers/inbox_watchers.h"

#include "net/tls_stream.h"
#include "watchers/inbox_watch_loop.h"
#include "watchers/new_mail.h"
#include "watchers/running_watchers.h"

#include <algorithm>
#include <unordered_set>

namespace quillery {

namespace {

// Takes the changes one after another on the UI thread, each after 400 ms.
// While it waits for a value it is armed: a value's arrival (on a watcher
// thread) posts one pump to the UI thread.
struct ChangeReceiverTask : std::enable_shared_from_this<ChangeReceiverTask> {
    ChangeReceiverTask(InboxWatchState& w, Receiver<std::string> r, InboxWatchServices s)
        : watch(w), receiver(std::move(r)), services(std::move(s)) {}

    InboxWatchState& watch;
    Receiver<std::string> receiver;
    InboxWatchServices services;
    bool armed = false;

    void pump() {
        if (services.owner.expired()) return;
        auto id = receiver.try_receive();
        if (!id) {
            armed = true;
            std::weak_ptr<ChangeReceiverTask> weak = weak_from_this();
            auto to_ui = services.executor.to_ui;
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
        services.executor.after(kInboxChangeDelay, [weak, id = std::move(*id)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            auto owner = self->services.owner.lock();
            if (!owner) return;
            sync_inbox_now(self->watch, self->services, std::move(id));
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

void start_access_watch(InboxWatchState& watch, bool demo, const std::vector<Account>& accounts,
                        const InboxWatchServices& services) {
    if (demo || watch.access_sender) return;
    auto [sender, receiver] = make_channel<std::string>();
    watch.access_sender = std::move(sender);
    auto task = std::make_shared<ChangeReceiverTask>(watch, std::move(receiver), services);
    // The watch state keeps the receiving end: the channel closes when its owner goes.
    watch.change_receiver = task;
    task->pump();
    start_inbox_watchers(watch, accounts, services);
}

void start_inbox_watchers(InboxWatchState& watch, const std::vector<Account>& accounts,
                          const InboxWatchServices& services) {
    if (!watch.access_sender) return;
    std::unordered_set<std::string> listed;
    for (const Account& account : accounts) listed.insert(account.id);
    for (auto it = watch.watchers.begin(); it != watch.watchers.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second.stop) it->second.stop->store(true);
        it = watch.watchers.erase(it);
    }
    for (const Account& account : accounts) {
        if (watch.watchers.contains(account.id)) continue;
        StopFlag stop = new_cancel_flag();
        watch.watchers[account.id] = InboxWatch{stop};
        WatcherThreadState state{account.id, stop, services.transport, services.store, *watch.access_sender};
        try {
            auto running = std::make_shared<RunningWatcher>();
            services.executor.thread(kInboxWatchThreadName, [state = std::move(state), running]() mutable {
                inbox_watch_loop(std::move(state));
                net::release_thread_tls_state();
                running.reset();
            });
        } catch (...) {
            // No thread could be made: the entry stays, so no new attempt while the account is listed.
        }
    }
}

void sync_inbox_now(InboxWatchState& watch, const InboxWatchServices& services, std::string account_id) {
    if (watch.syncing.contains(account_id)) {
        watch.sync_again.insert(std::move(account_id));
        return;
    }
    const Folder* inbox = find_inbox(services.folders(), account_id);
    if (!inbox) return;
    watch.syncing.insert(account_id);
    MailArchive store = services.store;
    std::shared_ptr<MailTransport> transport = services.transport;
    services.spawn_sync([folder = *inbox, store, transport] { return inbox_sync_job(folder, store, *transport); },
                        [&watch, services, account_id](Result<InboxSyncResult> result) {
                            finish_inbox_sync(watch, services, account_id, std::move(result));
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

void finish_inbox_sync(InboxWatchState& watch, const InboxWatchServices& services, const std::string& account_id,
                       Result<InboxSyncResult> result) {
    watch.syncing.erase(account_id);
    if (result && result->new_messages > 0) services.inbox_changed(std::move(result->recent_unread));
    if (watch.sync_again.erase(account_id) > 0) sync_inbox_now(watch, services, account_id);
}

}  // namespace quillery
