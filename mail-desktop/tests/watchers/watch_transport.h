// Transports for the watcher tests: folder syncs that report a set count and
// bodies from a table, and inbox watches that block until released.
#pragma once

#include "shell_fixture.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <pthread.h>
#include <utility>

namespace quillery::test {

// Accepts every change as the shell's tests' transport does; syncs, bodies and
// inbox watches are the test's own.
class WatchTransport final : public AcceptingTransport {
public:
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage& message) override {
        std::lock_guard lock(mutex_);
        ++body_fetches;
        auto it = bodies.find(message.id);
        if (it == bodies.end()) return fail("Email non più presente sul server");
        MailMessage fetched = message;
        fetched.textBody = it->second;
        fetched.snippet = it->second;
        fetched.bodyFetched = true;
        return fetched;
    }
    // Stores the arriving messages as the server's new mail and reports them,
    // or else reports `new_count` without storing anything.
    Result<std::uint64_t> sync_folder(const MailArchive& store, const Folder& folder) override {
        std::lock_guard lock(mutex_);
        synced_folders.push_back(folder.id);
        if (on_sync) on_sync(store);
        if (sync_error) return fail(*sync_error);
        if (arriving.empty()) return new_count;
        if (auto stored = store.upsert_messages(arriving); !stored) return fail(stored.error());
        return std::exchange(arriving, {}).size();
    }

    struct Watch {
        std::string account_id;
        StopFlag stop;
        std::string thread_name;
    };

    Result<void> watch_inbox(const MailArchive&, const std::string& account_id, StopFlag stop, ChangeCallback) override {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::unique_lock lock(mutex_);
        watches.push_back({account_id, stop, name});
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        if (is_set(stop)) return {};
        return fail("Connessione chiusa");
    }

    // Waits (bounded) until `count` watches have started.
    bool wait_for_watches(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return watches.size() >= count; });
    }
    std::vector<Watch> watch_list() {
        std::lock_guard lock(mutex_);
        return watches;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    std::uint64_t new_count = 0;
    std::vector<MailMessage> arriving;
    std::optional<std::string> sync_error;
    std::function<void(const MailArchive&)> on_sync;  // runs first in every folder sync
    std::map<std::string, std::string> bodies;
    std::vector<std::string> synced_folders;
    int body_fetches = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Watch> watches;
    bool released_ = false;
};

}  // namespace quillery::test
