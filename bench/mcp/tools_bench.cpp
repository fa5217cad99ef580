// Tool calls per second over one stdio connection to quillery-mcp, on a
// store of 100,000 messages: list_messages, search_messages (many hits and
// one hit) and read_message with its thread; beside them the floor every
// call carries, the audit row written before it and completed after it
// (two commits). Searches with a one-letter word run beside their twins
// without it on a second store of 100,000, the store benchmark's generated
// messages with their bodies, whose words are those of a mailbox.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "core/json.h"
#include "message_generator.h"
#include "store/mail_archive.h"
#include "testing/store_probe.h"

namespace {

// Both stores get this many messages. seed_search_store fills in steps of 1,000, so keep it a
// multiple of that, and above 54,321, the number BM_SearchOneHit looks for.
constexpr int kMessages = 100000;

// A new store in a private folder of its own.
std::pair<std::filesystem::path, quillery::MailArchive> new_store(const std::string& name) {
    // The process id keeps two runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    auto path = dir / "mail.sqlite";
    auto store = quillery::open_store(path);
    if (!store) throw std::runtime_error(store.error().full());
    return {path, std::move(*store)};
}

// Writes the rows by plain SQL in one transaction, opened by the BEGIN of the first batch and
// closed by the COMMIT at the end. A failure on the way returns before the COMMIT and becomes an
// exception below.
std::filesystem::path seed_store() {
    auto [path, store] = new_store("quillery-mcp-bench");
    auto seeded = quillery::StoreProbe::with_connection(store, [](quillery::sql::Connection& db) -> quillery::Result<void> {
        if (auto done = db.execute_batch(
                "BEGIN;"
                "INSERT INTO account(id,displayName,email,senderName,provider,imapHost,imapPort,smtpHost,smtpPort,"
                "username,colorHex) VALUES('a','A','me@a.example','Me','custom','h',993,'h',465,'me','#4C6FFF');"
                "INSERT INTO folder(id,accountId,path,name,role) VALUES('a/INBOX','a','INBOX','Inbox','inbox');"
                "INSERT INTO setting(key,value) VALUES('agent.policy','{\"mode\":\"always\"}');");
            !done) {
            return done;
        }
        // A minute apart in the order they arrive, as a mailbox fills.
        const quillery::UtcTime first = *quillery::parse_store_datetime("2024-01-01 00:00:00.000");
        for (int i = 0; i < kMessages; ++i) {
            const std::string n = std::to_string(i);
            // Ten messages in a row share a threadKey: 5000 to 5009 all get "thread500". The
            // subject of 54321 is "Ordine numero 54321 fattura", so the words of BM_SearchMessages
            // occur in every message, while that number occurs in one.
            auto inserted = db.execute(
                "INSERT INTO message(id,accountId,folderId,folderRole,uid,messageId,threadKey,subject,fromName,"
                "fromAddress,toList,ccList,date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,textBody,"
                "bodyFetched) VALUES(?,'a','a/INBOX','inbox',?,?,?,?,'Sender','s@x.example','[]','[]',?,0,0,0,0,?,?,1)",
                {quillery::sql::text("a/INBOX|" + n), quillery::sql::integer(i), quillery::sql::text("<" + n + "@x>"),
                 quillery::sql::text("thread" + std::to_string(i / 10)),
                 quillery::sql::text("Ordine numero " + n + " fattura"),
                 quillery::sql::text(quillery::format_store_datetime(first + std::chrono::minutes(i))),
                 quillery::sql::text("Riepilogo " + n), quillery::sql::text("Testo del messaggio " + n)});
            if (!inserted) return std::unexpected(inserted.error());
        }
        // The result of the COMMIT is the result of the lambda, so a commit that fails is reported
        // like a failed insert.
        return db.execute_batch("COMMIT");
    });
    if (!seeded) throw std::runtime_error(seeded.error().full());
    return path;
}

// Fills its store through the archive's own upserts, account first, then folder, then messages.
std::filesystem::path seed_search_store() {
    auto [path, store] = new_store("quillery-mcp-search-bench");
    quillery::Account account;
    account.id = "a";
    account.displayName = account.email = account.senderName = account.username = "me@a.example";
    account.colorHex = "#4C6FFF";
    quillery::Folder inbox;
    inbox.id = inbox.path = inbox.name = "a/INBOX";
    inbox.accountId = "a";
    inbox.role = quillery::FolderRole::inbox;
    if (!store.upsert_account(account) || !store.upsert_folders({inbox}) ||
        !store.set_setting("agent.policy", R"({"mode":"always"})"))
        throw std::runtime_error("seeding the search store failed");
    // One generator with a fixed seed runs through all batches, so each run searches the same
    // mail. The bodies depend on the UID alone.
    std::mt19937 random(42);
    for (int start = 0; start < kMessages; start += 1000) {
        std::vector<quillery::MailMessage> batch;
        for (int uid = start; uid < start + 1000; ++uid) {
            batch.push_back(quillery::bench::generated(inbox, uid, random));
            batch.back().textBody = quillery::bench::generated_body(uid);
            batch.back().bodyFetched = true;
        }
        if (auto stored = store.upsert_messages(batch); !stored) throw std::runtime_error(stored.error().full());
    }
    return path;
}

// Owns one server process and the two pipes to its standard input and output. Requests and replies
// are one line each, and one request is under way at a time.
class Connection {
public:
    explicit Connection(const std::filesystem::path& db) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        // The child must not keep the parent's end of its own input: while that copy was open,
        // closing in_ would not give it end of file, and the destructor would wait forever.
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        // The child gets this variable as its whole environment and inherits nothing else. The
        // strings must outlive posix_spawn, because env and argv point into them.
        std::string env_db = "QUILLERY_DB_PATH=" + db.string();
        char* env[] = {env_db.data(), nullptr};
        std::string program = QUILLERY_MCP_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env) != 0) throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends. If it held on to from_child[1], a server that
        // exits would not show as end of file, and call() would block.
        close(to_child[0]);
        close(from_child[1]);
        // The streams take over the descriptors, so fclose in the destructor closes the pipes too.
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
    }
    ~Connection() {
        // Closing the input comes first, as it is the signal to stop; waitpid has no time limit
        // and relies on the server exiting then.
        fclose(in_);
        fclose(out_);
        waitpid(pid_, nullptr, 0);
    }
    // Sends one request and waits for its whole reply, returning the length without the newline.
    // The request must hold no raw newline, or replies would no longer pair with requests. End of
    // file also ends the reading, with the bytes counted so far.
    std::size_t call(const std::string& request) {
        std::fputs(request.c_str(), in_);
        std::fputc('\n', in_);
        // Without the flush the request could stay in the stdio buffer while both sides wait for
        // each other.
        std::fflush(in_);
        std::size_t bytes = 0;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) ++bytes;
        return bytes;
    }

private:
    pid_t pid_ = 0;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// Seeded once per run and removed when the run ends.
struct SeededStore {
    std::filesystem::path path;
    // Removes the whole folder, and with it whatever SQLite left beside the database. The
    // error_code overload keeps a failed removal from throwing out of a destructor.
    ~SeededStore() {
        std::error_code ignored;
        std::filesystem::remove_all(path.parent_path(), ignored);
    }
};

const std::filesystem::path& store_path() {
    // Seeding happens on the first call, so a run filtered to the short-word searches never fills
    // this store.
    static const SeededStore store{seed_store()};
    return store.path;
}

const std::filesystem::path& search_store_path() {
    static const SeededStore store{seed_search_store()};
    return store.path;
}

// The default store is evaluated only when a caller leaves it out; the search benchmarks pass
// their own and do not trigger seed_store.
void run_calls(benchmark::State& state, const std::string& tool, const std::string& arguments,
               const std::filesystem::path& store = store_path()) {
    Connection connection(store);
    // The arguments are pasted in as they are, so they must already be valid JSON. The id can stay
    // 1 because each reply is read before the next request goes out.
    const std::string request = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool +
                                R"(","arguments":)" + arguments + "}}";
    // The first call also waits for the server to start and open the store.
    connection.call(request);
    std::size_t bytes = 0;
    for (auto _ : state) bytes += connection.call(request);
    state.SetItemsProcessed(state.iterations());
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The mean length of a timed reply; the first call is left out, and max avoids a division by
    // zero.
    state.counters["reply_bytes"] = static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["messages"] = kMessages;
}

void BM_ListMessages(benchmark::State& state) { run_calls(state, "list_messages", R"({"limit":20})"); }
void BM_SearchMessages(benchmark::State& state) { run_calls(state, "search_messages", R"({"query":"ordine fatt","limit":20})"); }
void BM_SearchOneHit(benchmark::State& state) { run_calls(state, "search_messages", R"({"query":"54321","limit":20})"); }
void BM_ReadMessageThread(benchmark::State& state) {
    // The id follows the pattern of seed_store, "a/INBOX|" and the number.
    run_calls(state, "read_message", R"({"message_id":"a/INBOX|5000","include_thread":true})");
}

// Each query beside its twin, registered in this order, with the tool's
// default limit (20).
const bool short_word_searches = [] {
    for (const char* query :
         {"l'università", "università", "D'Angelo", "Angelo", "Fattura n. 843", "Fattura 843", "l a d"}) {
        benchmark::RegisterBenchmark(
            (std::string("BM_SearchShortWords/") + query).c_str(),
            [](benchmark::State& state, std::string arguments) {
                run_calls(state, "search_messages", arguments, search_store_path());
            },
            quillery::Json{{"query", query}}.dump())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

void BM_AuditCommitsFloor(benchmark::State& state) {
    auto store = quillery::open_store(store_path());
    // SkipWithError does not leave the function, so the loop checks the store again before using
    // it.
    if (!store) state.SkipWithError(store.error().full().c_str());
    quillery::AgentAuditEntry entry;
    entry.tool = "list_messages";
    entry.summary = "bench: richiesta avviata";
    for (auto _ : state) {
        if (!store) break;
        entry.at = quillery::utc_now();
        auto id = store->begin_agent_audit(entry);
        // The id from the first commit names the row that the second completes; if the first
        // fails, the second is not tried.
        if (!id || !store->finish_agent_audit(*id, entry)) state.SkipWithError("audit failed");
    }
}

}  // namespace

// Real time is what counts in all of these: commits wait on the disk, and the server's work is in
// another process, whose CPU time this one does not see.
BENCHMARK(BM_AuditCommitsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOneHit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMessageThread)->Unit(benchmark::kMillisecond)->UseRealTime();
