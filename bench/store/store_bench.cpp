// The mail store at 100,000 messages: insertion rate, then the latency of a
// message list, a full-text search and the recipient suggestions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <fmt/format.h>

#include "message_generator.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

constexpr int message_count = 100'000;
constexpr int batch_size = 1'000;

std::filesystem::path bench_folder() {
    auto folder = std::filesystem::temp_directory_path() / fmt::format("quillery-store-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}

struct BenchStore {
    BenchStore() : folder(bench_folder()) {
        store.emplace(*open_store(folder / "mail.sqlite"));
        Account account;
        account.id = "a1";
        account.displayName = account.email = account.senderName = account.username = "me@bench.example";
        account.colorHex = "#4C6FFF";
        (void)store->upsert_account(account);
        for (FolderRole role : {FolderRole::inbox, FolderRole::sent}) {
            Folder f;
            f.id = fmt::format("a1-{}", to_string(role));
            f.accountId = "a1";
            f.path = f.name = f.id;
            f.role = role;
            folders.push_back(f);
        }
        (void)store->upsert_folders(folders);
    }
    ~BenchStore() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::optional<MailArchive> store;
    std::vector<Folder> folders;
};

BenchStore& filled_store() {
    static BenchStore bench;
    return bench;
}

void BM_InsertMessages(benchmark::State& state) {
    BenchStore& bench = filled_store();
    std::mt19937 random(42);
    for (auto _ : state) {
        for (int start = 0; start < message_count; start += batch_size) {
            std::vector<MailMessage> batch;
            for (int uid = start; uid < start + batch_size; ++uid) {
                batch.push_back(bench::generated(bench.folders[uid % 10 == 0 ? 1 : 0], uid, random));
            }
            if (auto stored = bench.store->upsert_messages(batch); !stored) state.SkipWithError(stored.error().full().c_str());
        }
    }
    state.counters["rows_per_second"] = benchmark::Counter(message_count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertMessages)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMessages(benchmark::State& state) {
    BenchStore& bench = filled_store();
    MessageQuery query;
    query.role = FolderRole::inbox;
    for (auto _ : state) {
        auto messages = bench.store->load_messages(query);
        benchmark::DoNotOptimize(messages);
        state.counters["rows"] = messages ? static_cast<double>(messages->size()) : -1;
    }
}
BENCHMARK(BM_LoadMessages)->Unit(benchmark::kMillisecond);

void BM_FindMessages(benchmark::State& state) {
    BenchStore& bench = filled_store();
    for (auto _ : state) {
        auto found = bench.store->find_messages("fattura scad", std::nullopt, 7);
        benchmark::DoNotOptimize(found);
        state.counters["rows"] = found ? static_cast<double>(found->size()) : -1;
    }
}
BENCHMARK(BM_FindMessages)->Unit(benchmark::kMillisecond);

void BM_SuggestContacts(benchmark::State& state) {
    BenchStore& bench = filled_store();
    for (auto _ : state) {
        auto suggestions = bench.store->suggest_contacts("persona12", 10);
        benchmark::DoNotOptimize(suggestions);
        state.counters["rows"] = suggestions ? static_cast<double>(suggestions->size()) : -1;
    }
}
BENCHMARK(BM_SuggestContacts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
