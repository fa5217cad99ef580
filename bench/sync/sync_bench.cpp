// The sync engine against a real Dovecot: the first synchronisation of an
// account whose folders hold 10,000 messages and the catch-up after 3,000 new
// deliveries, each next to a plain header fetch of the same UIDs over one
// connection (the floor), with the share of the time spent in SQLite; and
// the fixed cost of a sync that finds nothing new, next to connect + LOGIN
// and to the server's share (the same commands sent without a store).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "credentials/account_passwords.h"
#include "engine/folder_sync.h"
#include "engine/sync_engine.h"
#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "imap/imap_messages.h"
#include "mail_peers.h"
#include "mailbox_filler.h"
#include "store/mail_archive.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

using testing::MailPeers;

constexpr int kNewDeliveries = 3'000;
constexpr std::uint64_t kNewDeliveriesCount = kNewDeliveries;

struct ServerFolder {
    std::string path;
    FolderRole role;
    int messages;
};

// 10,000 messages in all; the Projects folder has role other and is not synchronised.
const std::vector<ServerFolder> kFolders = {
    {"INBOX", FolderRole::inbox, 4'000},  {"Sent", FolderRole::sent, 2'000},   {"Archive", FolderRole::archive, 1'500},
    {"Drafts", FolderRole::drafts, 500},  {"Trash", FolderRole::trash, 500},   {"Junk", FolderRole::junk, 500},
    {"Projects", FolderRole::other, 1'000},
};

// One Dovecot and keyring for the whole run, filled once.
struct SyncServer {
    SyncServer() : folder(std::filesystem::temp_directory_path() / fmt::format("quillery-sync-bench-{}", ::getpid())) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        if (!store_account_password(peers.account("alice").id, MailPeers::password("alice"))) {
            throw std::runtime_error("cannot store the password");
        }
        peers.doveadm({"mailbox", "create", "-u", "alice", "Projects"});
        for (const ServerFolder& f : kFolders) {
            testing::append_messages(peers, "alice", f.path, testing::numbered_messages(f.path, 1, f.messages));
        }
        inbox_messages = kFolders.front().messages;
    }
    ~SyncServer() { std::filesystem::remove_all(folder); }

    void deliver_to_inbox(int count) {
        testing::append_messages(peers, "alice", "INBOX", testing::numbered_messages("INBOX", inbox_messages + 1, count));
        inbox_messages += count;
    }

    // A new store file holding the account only.
    MailArchive fresh_store() {
        auto path = folder / fmt::format("mail-{}.sqlite", ++stores);
        auto store = open_store(path);
        if (!store) throw std::runtime_error(store.error().full());
        Account account = peers.account("alice");
        account.colorHex = "#4C6FFF";
        if (!store->upsert_account(account)) throw std::runtime_error("cannot store the account");
        return *store;
    }

    testing::SecretServicePeer keyring;
    MailPeers peers;
    std::filesystem::path folder;
    int inbox_messages = 0;
    int stores = 0;
};

SyncServer& server() {
    static SyncServer instance;
    return instance;
}

// Sums the time SQLite spends running the store's statements (triggers and
// commits included).
class StoreClock {
public:
    explicit StoreClock(const MailArchive& store) : store_(store) { attach(this); }
    ~StoreClock() { attach(nullptr); }
    StoreClock(const StoreClock&) = delete;
    StoreClock& operator=(const StoreClock&) = delete;

    double seconds() const { return static_cast<double>(nanoseconds_.load()) / 1e9; }

private:
    static int on_trace(unsigned type, void* self, void*, void* elapsed) {
        if (type == SQLITE_TRACE_PROFILE) {
            static_cast<StoreClock*>(self)->nanoseconds_ += static_cast<std::uint64_t>(*static_cast<sqlite3_int64*>(elapsed));
        }
        return 0;
    }
    void attach(StoreClock* clock) {
        (void)StoreProbe::with_connection(store_, [&](sql::Connection& c) -> Result<void> {
            sqlite3_trace_v2(c.raw(), clock ? SQLITE_TRACE_PROFILE : 0, clock ? &on_trace : nullptr, clock);
            return {};
        });
    }

    const MailArchive& store_;
    std::atomic<std::uint64_t> nanoseconds_{0};
};

SyncSummary checked_sync(SyncEngine& engine, const MailArchive& store, benchmark::State& state) {
    auto summary = engine.sync_all_accounts(store);
    if (!summary) state.SkipWithError(summary.error().full().c_str());
    if (summary && !summary->errors.empty()) state.SkipWithError(summary->errors.front().c_str());
    return summary ? *summary : SyncSummary{};
}

void report(benchmark::State& state, double messages, double store_seconds, double total_seconds) {
    state.counters["msgs/s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    if (total_seconds > 0) {
        state.counters["store_share"] = store_seconds / total_seconds;
        state.counters["store_ms"] = store_seconds * 1000 / static_cast<double>(state.iterations());
    }
}

int first_sync_messages() {
    int messages = 0;
    for (const ServerFolder& f : kFolders) {
        if (f.role != FolderRole::other) messages += std::min<int>(f.messages, static_cast<int>(sync_window(f.role)));
    }
    return messages;
}

void BM_FirstSync(benchmark::State& state) {
    SyncServer& s = server();
    double store_seconds = 0;
    double total_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MailArchive store = s.fresh_store();
        SyncEngine engine;
        StoreClock clock(store);
        auto started = std::chrono::steady_clock::now();
        state.ResumeTiming();
        checked_sync(engine, store, state);
        state.PauseTiming();
        total_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        store_seconds += clock.seconds();
        state.ResumeTiming();
    }
    report(state, static_cast<double>(first_sync_messages()) * static_cast<double>(state.iterations()), store_seconds,
           total_seconds);
}

// The headers the first sync takes, fetched over one connection without a store.
void BM_FirstSyncHeaderFloor(benchmark::State& state) {
    SyncServer& s = server();
    for (auto _ : state) {
        auto session = imap::connect_imap(s.peers.account("alice"), MailPeers::password("alice"));
        if (!session) state.SkipWithError(session.error().full().c_str());
        if (!session) break;
        for (const ServerFolder& f : kFolders) {
            if (f.role == FolderRole::other) continue;
            auto status = imap::open_folder(**session, f.path, false);
            if (!status) state.SkipWithError(status.error().full().c_str());
            if (!status) break;
            const int count = std::min<int>(f.messages, static_cast<int>(sync_window(f.role)));
            std::vector<std::uint32_t> uids;
            for (int uid = f.messages - count + 1; uid <= f.messages; ++uid) uids.push_back(static_cast<std::uint32_t>(uid));
            auto headers = imap::fetch_headers(**session, uids);
            if (!headers) state.SkipWithError(headers.error().full().c_str());
            benchmark::DoNotOptimize(headers);
        }
    }
    report(state, static_cast<double>(first_sync_messages()) * static_cast<double>(state.iterations()), 0, 0);
}

// After a first sync, 3,000 deliveries are caught up by successive syncs of
// at most 300 new UIDs each.
void BM_CatchUp(benchmark::State& state) {
    SyncServer& s = server();
    double store_seconds = 0;
    double total_seconds = 0;
    std::int64_t syncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MailArchive store = s.fresh_store();
        SyncEngine engine;
        checked_sync(engine, store, state);
        s.deliver_to_inbox(kNewDeliveries);
        StoreClock clock(store);
        auto started = std::chrono::steady_clock::now();
        state.ResumeTiming();
        for (std::uint64_t caught_up = 0; caught_up < kNewDeliveriesCount && !state.error_occurred();) {
            caught_up += checked_sync(engine, store, state).new_messages;
            ++syncs;
        }
        state.PauseTiming();
        total_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        store_seconds += clock.seconds();
        state.ResumeTiming();
    }
    report(state, static_cast<double>(kNewDeliveries) * static_cast<double>(state.iterations()), store_seconds,
           total_seconds);
    state.counters["syncs"] = static_cast<double>(syncs) / static_cast<double>(state.iterations());
}

// The fixed cost of every sync: login, folder list, and each folder's
// selection and flag window, with nothing new to fetch.
void BM_SyncWithoutNewMail(benchmark::State& state) {
    SyncServer& s = server();
    MailArchive store = s.fresh_store();
    SyncEngine engine;
    checked_sync(engine, store, state);
    StoreClock clock(store);
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) checked_sync(engine, store, state);
    double total_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report(state, 0, clock.seconds(), total_seconds);
    state.counters.erase("msgs/s");
}

// The server's share of a sync with nothing new: connect, LOGIN, the folder
// list and each synchronised folder's SELECT with the same search for new
// mail and flag fetch of its window, over one connection without a store.
void BM_SyncCommandsFloor(benchmark::State& state) {
    SyncServer& s = server();
    const Account account = s.peers.account("alice");
    for (auto _ : state) {
        auto session = imap::connect_imap(account, MailPeers::password("alice"));
        if (!session) state.SkipWithError(session.error().full().c_str());
        if (!session) break;
        if (auto listed = imap::list_folders(**session, account.id); !listed) state.SkipWithError(listed.error().full().c_str());
        for (const ServerFolder& f : kFolders) {
            if (f.role == FolderRole::other) continue;
            const auto held = static_cast<std::uint32_t>(f.role == FolderRole::inbox ? s.inbox_messages : f.messages);
            const auto window = static_cast<std::uint32_t>(std::min<std::size_t>(held, sync_window(f.role)));
            std::vector<std::uint32_t> uids;
            for (std::uint32_t uid = held - window + 1; uid <= held; ++uid) uids.push_back(uid);
            auto opened = imap::open_folder_with_lookups(**session, f.path, held, kNewMessagesPerSync, uids);
            if (!opened) state.SkipWithError(opened.error().full().c_str());
            if (opened && opened->window_flags.size() != uids.size()) state.SkipWithError("flags missing");
        }
    }
}

// The raw floor of the catch-up: the same 3,000 new UIDs' headers in one
// UID FETCH over one connection, without a store.
void BM_CatchUpHeaderFloor(benchmark::State& state) {
    SyncServer& s = server();
    if (s.inbox_messages < kFolders.front().messages + kNewDeliveries) s.deliver_to_inbox(kNewDeliveries);
    const std::string command = fmt::format("UID FETCH {}:{} (UID FLAGS INTERNALDATE BODY.PEEK[HEADER]<0.65536>)",
                                            s.inbox_messages - kNewDeliveries + 1, s.inbox_messages);
    for (auto _ : state) {
        auto session = imap::connect_imap(s.peers.account("alice"), MailPeers::password("alice"));
        if (!session) state.SkipWithError(session.error().full().c_str());
        if (!session) break;
        if (auto status = imap::open_folder(**session, "INBOX", false); !status) {
            state.SkipWithError(status.error().full().c_str());
            break;
        }
        (*session)->set_response_limit(imap::kWholeMessageResponseLimit);
        auto reply = (*session)->command(command);
        if (!reply) state.SkipWithError(reply.error().full().c_str());
        if (reply && reply->untagged.size() < kNewDeliveriesCount) state.SkipWithError("headers missing");
        benchmark::DoNotOptimize(reply);
    }
    report(state, static_cast<double>(kNewDeliveries) * static_cast<double>(state.iterations()), 0, 0);
}

// The floor of a sync with nothing new: connect, TLS and LOGIN.
void BM_ConnectLoginFloor(benchmark::State& state) {
    SyncServer& s = server();
    for (auto _ : state) {
        auto session = imap::connect_imap(s.peers.account("alice"), MailPeers::password("alice"));
        if (!session) state.SkipWithError(session.error().full().c_str());
        benchmark::DoNotOptimize(session);
    }
}

BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FirstSyncHeaderFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CatchUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SyncWithoutNewMail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SyncCommandsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CatchUpHeaderFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConnectLoginFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace quillery
