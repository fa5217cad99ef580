// The mail store at 100,000 messages: insertion rate into an empty store,
// then, on a store filled once with 100,000 messages, the latency of a
// message list, a full-text search and the recipient suggestions (by query,
// and from the contact table read once per data revision). The insert
// and the list each have a floor beside them: the same rows written by plain
// multi-row INSERTs on the same schema into an empty store, and the list's
// SQL stepped through without making records.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <fmt/format.h>

#include "message_generator.h"
#include "store/mail_archive.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

constexpr int message_count = 100'000;
constexpr int batch_size = 1'000;

std::filesystem::path bench_folder(std::string_view name) {
    auto folder = std::filesystem::temp_directory_path() / fmt::format("quillery-store-bench-{}-{}", name, ::getpid());
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}

struct BenchStore {
    explicit BenchStore(std::string_view name) : folder(bench_folder(name)) {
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

// The messages of a store of message_count, in batches as a sync writes them.
std::vector<std::vector<MailMessage>> message_batches(const BenchStore& bench, bool with_bodies = false) {
    std::mt19937 random(42);
    std::vector<std::vector<MailMessage>> batches;
    for (int start = 0; start < message_count; start += batch_size) {
        std::vector<MailMessage> batch;
        for (int uid = start; uid < start + batch_size; ++uid) {
            batch.push_back(bench::generated(bench.folders[uid % 10 == 0 ? 1 : 0], uid, random));
            if (with_bodies) {
                batch.back().textBody = bench::generated_body(uid);
                batch.back().bodyFetched = true;
            }
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

// The read benchmarks' store, filled once per process with message_count
// messages and only read from then on.
BenchStore& read_store() {
    static BenchStore& bench = [] -> BenchStore& {
        static BenchStore filled("read");
        for (const auto& batch : message_batches(filled)) {
            if (auto stored = filled.store->upsert_messages(batch); !stored) std::abort();
        }
        return filled;
    }();
    return bench;
}

// The search benchmarks' store: the same messages, each with its body.
BenchStore& search_store() {
    static BenchStore& bench = [] -> BenchStore& {
        static BenchStore filled("search");
        for (const auto& batch : message_batches(filled, true)) {
            if (auto stored = filled.store->upsert_messages(batch); !stored) std::abort();
        }
        return filled;
    }();
    return bench;
}

// Each repetition writes message_count new messages into a new, empty store.
void BM_InsertMessages(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<BenchStore> bench;
        bench.emplace("insert");
        auto batches = message_batches(*bench);
        state.ResumeTiming();
        for (const auto& batch : batches) {
            if (auto stored = bench->store->upsert_messages(batch); !stored) state.SkipWithError(stored.error().full().c_str());
        }
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] = benchmark::Counter(message_count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertMessages)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string store_text(const MailMessage& m) {
    return fmt::format("('{}','{}','{}','{}',{},'{}','{}','{}','{}','{}','[{{\"address\":\"{}\"}}]','[]','{}',0,0,0,0,'{}',0)",
                       m.id, m.accountId, m.folderId, to_string(m.folderRole), m.uid, *m.messageId, m.threadKey,
                       m.subject, *m.fromName, m.fromAddress, m.toList.front().address,
                       format_store_datetime(m.date), m.snippet);
}

// The floor: the same rows, 100 to a plain INSERT (values written into the
// text, which is safe for these generated rows only), one transaction per batch.
void BM_InsertFloor(benchmark::State& state) {
    BenchStore bench("floor");
    for (auto _ : state) {
        state.PauseTiming();
        auto batches = message_batches(bench);
        std::vector<std::string> statements;
        for (const auto& batch : batches) {
            std::string text = "BEGIN;";
            for (std::size_t i = 0; i < batch.size(); ++i) {
                text += i % 100 == 0 ? (i == 0 ? "" : ";") + std::string(
                                           "INSERT INTO message(id,accountId,folderId,folderRole,uid,messageId,"
                                           "threadKey,subject,fromName,fromAddress,toList,ccList,date,isSeen,"
                                           "isFlagged,isAnswered,hasAttachments,snippet,bodyFetched) VALUES")
                                     : ",";
                text += store_text(batch[i]);
            }
            statements.push_back(text + ";COMMIT;");
        }
        state.ResumeTiming();
        auto done = StoreProbe::with_connection(*bench.store, [&](sql::Connection& c) -> Result<void> {
            for (const auto& text : statements) {
                if (auto ran = c.execute_batch(text); !ran) return ran;
            }
            return {};
        });
        if (!done) state.SkipWithError(done.error().full().c_str());
    }
    state.counters["rows_per_second"] = benchmark::Counter(message_count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMessages(benchmark::State& state) {
    BenchStore& bench = read_store();
    MessageQuery query;
    query.role = FolderRole::inbox;
    for (auto _ : state) {
        auto messages = bench.store->load_messages(query);
        benchmark::DoNotOptimize(messages);
        state.counters["rows"] = messages ? static_cast<double>(messages->size()) : -1;
    }
}
BENCHMARK(BM_LoadMessages)->Unit(benchmark::kMillisecond);

// The floor of the list: its SQL, every column of every row read as SQLite gives it.
void BM_LoadMessagesSql(benchmark::State& state) {
    BenchStore& bench = read_store();
    for (auto _ : state) {
        std::size_t bytes = 0;
        auto read = StoreProbe::with_connection(*bench.store, [&](sql::Connection& c) {
            return sql::for_each_row(c, "SELECT * FROM message WHERE 1 AND folderRole=? ORDER BY date DESC LIMIT ?",
                                     {sql::text("inbox"), sql::integer(300)}, [&](const sql::Statement& row) -> Result<void> {
                                         for (int i = 0; i < row.column_count(); ++i) bytes += row.column_text(i).size();
                                         return {};
                                     });
        });
        if (!read) state.SkipWithError(read.error().full().c_str());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_LoadMessagesSql)->Unit(benchmark::kMillisecond);

void BM_FindMessages(benchmark::State& state) {
    BenchStore& bench = read_store();
    for (auto _ : state) {
        auto found = bench.store->find_messages("fattura scad", std::nullopt, 7);
        benchmark::DoNotOptimize(found);
        state.counters["rows"] = found ? static_cast<double>(found->size()) : -1;
    }
}
BENCHMARK(BM_FindMessages)->Unit(benchmark::kMillisecond);

// Searches with a one-letter word (l', d', n.), which begins thousands of
// the index's words, each beside its twin without it, and one made of short
// words only: the palette's search (7 messages), what search_messages asks
// of the store (20 within the agents' budget, every account allowed), and
// the same words as filter words below.
void BM_PaletteSearch(benchmark::State& state, const char* query) {
    BenchStore& bench = search_store();
    for (auto _ : state) {
        auto found = bench.store->find_messages(query, std::nullopt, 7);
        if (!found) state.SkipWithError(found.error().full().c_str());
        benchmark::DoNotOptimize(found);
        state.counters["rows"] = found ? static_cast<double>(found->size()) : -1;
    }
}

void BM_AgentSearch(benchmark::State& state, const char* query) {
    BenchStore& bench = search_store();
    for (auto _ : state) {
        auto found = bench.store->agent_search_messages(query, IdSet{"a1"}, 20);
        if (!found) state.SkipWithError(found.error().full().c_str());
        benchmark::DoNotOptimize(found);
        state.counters["rows"] = found ? static_cast<double>(found->size()) : -1;
    }
}

// The same words as a list's filter words: the awaiting-reply list keeps
// those of its 100 sent messages that match, and a count takes every match
// outside trash and junk.
void BM_FilterIds(benchmark::State& state, const char* words) {
    BenchStore& bench = search_store();
    MessageQuery sent;
    sent.role = FolderRole::sent;
    sent.limit = 100;
    const auto newest_sent = bench.store->load_messages(sent);
    if (!newest_sent) state.SkipWithError(newest_sent.error().full().c_str());
    std::vector<std::string> ids;
    for (const MailMessage& message : newest_sent.value_or(std::vector<MailMessage>{})) ids.push_back(message.id);
    MessageFilter filter;
    filter.words = words;
    for (auto _ : state) {
        auto kept = bench.store->filter_message_ids(ids, filter);
        if (!kept) state.SkipWithError(kept.error().full().c_str());
        benchmark::DoNotOptimize(kept);
        state.counters["rows"] = kept ? static_cast<double>(kept->size()) : -1;
    }
}

void BM_CountMessages(benchmark::State& state, const char* words) {
    BenchStore& bench = search_store();
    MessageQuery query;
    query.filter.words = words;
    query.excludeTrashJunk = true;
    for (auto _ : state) {
        auto count = bench.store->count_messages(query);
        if (!count) state.SkipWithError(count.error().full().c_str());
        state.counters["rows"] = count ? static_cast<double>(*count) : -1;
    }
}

// Each query beside its twin, registered in this order.
const bool short_word_searches = [] {
    for (const char* query :
         {"l'università", "università", "D'Angelo", "Angelo", "Fattura n. 843", "Fattura 843", "l a d"}) {
        benchmark::RegisterBenchmark(fmt::format("BM_PaletteSearch/{}", query).c_str(), BM_PaletteSearch, query)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(fmt::format("BM_AgentSearch/{}", query).c_str(), BM_AgentSearch, query)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(fmt::format("BM_FilterIds/{}", query).c_str(), BM_FilterIds, query)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(fmt::format("BM_CountMessages/{}", query).c_str(), BM_CountMessages, query)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

void BM_SuggestContacts(benchmark::State& state) {
    BenchStore& bench = read_store();
    for (auto _ : state) {
        auto suggestions = bench.store->suggest_contacts("persona12", 10);
        benchmark::DoNotOptimize(suggestions);
        state.counters["rows"] = suggestions ? static_cast<double>(suggestions->size()) : -1;
    }
}
BENCHMARK(BM_SuggestContacts)->Unit(benchmark::kMillisecond);

// What a data revision costs the recipient fields once: the contact table.
void BM_LoadContactTable(benchmark::State& state) {
    BenchStore& bench = read_store();
    for (auto _ : state) {
        auto table = bench.store->load_contact_table();
        if (!table) state.SkipWithError(table.error().full().c_str());
        state.counters["contacts"] = table ? static_cast<double>(table->size()) : -1;
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_LoadContactTable)->Unit(benchmark::kMillisecond);

// What each keystroke costs then: the same suggestions as above, from the table.
void BM_ContactTableSuggest(benchmark::State& state) {
    BenchStore& bench = read_store();
    auto table = bench.store->load_contact_table();
    if (!table) state.SkipWithError(table.error().full().c_str());
    for (auto _ : state) {
        if (!table) break;
        auto suggestions = table->suggest("persona12", 10);
        benchmark::DoNotOptimize(suggestions);
        state.counters["rows"] = suggestions ? static_cast<double>(suggestions->size()) : -1;
    }
}
BENCHMARK(BM_ContactTableSuggest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
