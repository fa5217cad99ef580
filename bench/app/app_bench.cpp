// The shell on a store of 100,000 messages in 3 accounts: the data snapshot
// (read every 20 s and after every job), start-up to the first painted frame
// of the main window offscreen, one frame with the unified inbox shown, and
// the command palette's rows per keystroke.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include <unistd.h>

#include "app/mail_app.h"
#include "palette/palette_search.h"
#include "message_generator.h"
#include "qui/testing.h"

namespace quillery {
namespace {

constexpr int kMessages = 100'000;
constexpr int kAccounts = 3;

struct BenchData {
    BenchData() : folder(std::filesystem::temp_directory_path() / fmt::format("quillery-app-bench-{}", ::getpid())) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        store.emplace(*open_store(folder / "mail.sqlite"));
        std::vector<Folder> folders;
        for (int a = 0; a < kAccounts; ++a) {
            Account account;
            account.id = fmt::format("a{}", a);
            account.displayName = account.email = account.username = fmt::format("me{}@bench.example", a);
            account.sortOrder = a;
            (void)store->upsert_account(account);
            for (FolderRole role : {FolderRole::inbox, FolderRole::sent}) {
                Folder f;
                f.id = fmt::format("{}-{}", account.id, to_string(role));
                f.accountId = account.id;
                f.path = f.name = f.id;
                f.role = role;
                folders.push_back(f);
            }
        }
        (void)store->upsert_folders(folders);
        std::mt19937 random(42);
        for (int start = 0; start < kMessages; start += 1000) {
            std::vector<MailMessage> batch;
            for (int uid = start; uid < start + 1000; ++uid) {
                MailMessage m = bench::generated(folders[static_cast<std::size_t>(uid % 6)], uid, random);
                m.isSeen = uid % 7 != 0;
                batch.push_back(std::move(m));
            }
            (void)store->upsert_messages(batch);
        }
    }
    ~BenchData() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::optional<MailArchive> store;
};

BenchData& data() {
    static BenchData bench;
    return bench;
}

// The root view with its first load done at once, as a test executor would.
std::shared_ptr<MailApp> loaded_app() {
    MailAppOptions options;
    options.paths = data_paths_in(data().folder);
    options.preferences = default_preferences();
    options.preferences.start_screen = StartScreen::inbox;
    options.executor.background = [](std::function<void()> fn) { fn(); };
    options.executor.to_ui = [](std::function<void()> fn) { fn(); };
    options.executor.after = [](std::chrono::milliseconds, std::function<void()>) {};
    return new_mail_app(*data().store, std::move(options));
}

void BM_LoadDataSnapshot(benchmark::State& state) {
    const MailArchive& store = *data().store;
    for (auto _ : state) benchmark::DoNotOptimize(load_data_snapshot(store, 7));
}
BENCHMARK(BM_LoadDataSnapshot)->Unit(benchmark::kMillisecond);

// The store's own queries inside the snapshot, one by one.
void BM_SnapshotQuery(benchmark::State& state) {
    const MailArchive& store = *data().store;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: benchmark::DoNotOptimize(store.count_unread(std::string("a0"), FolderRole::inbox)); break;
            case 1: benchmark::DoNotOptimize(store.awaiting_reply_messages(7, 500)); break;
            case 2: benchmark::DoNotOptimize(store.unread_counts_by_label()); break;
            case 3: benchmark::DoNotOptimize(store.sent_recipient_domains()); break;
            case 4: benchmark::DoNotOptimize(store.load_tasks(true)); break;
        }
    }
}
BENCHMARK(BM_SnapshotQuery)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
    qui::testing::ensure_app();
    data();
    for (auto _ : state) {
        auto app = loaded_app();
        qui::testing::TestWindow window(app, QSize(1440, 900));
        benchmark::DoNotOptimize(window.render());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnifiedInboxFrame(benchmark::State& state) {
    qui::testing::ensure_app();
    auto app = loaded_app();
    qui::testing::TestWindow window(app, QSize(1440, 900));
    window.render();
    for (auto _ : state) {
        app->notify();
        benchmark::DoNotOptimize(window.render());
    }
}
BENCHMARK(BM_UnifiedInboxFrame)->Unit(benchmark::kMillisecond);

// The palette's rows for one to four typed characters, the message part
// through the full-text search each time (a new data revision empties the cache).
void BM_PaletteKeystroke(benchmark::State& state) {
    qui::testing::ensure_app();
    auto app = loaded_app();
    app->palette_input->set_input_text(std::string("fatt").substr(0, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        ++app->data_revision;
        benchmark::DoNotOptimize(palette_results(*app));
    }
}
BENCHMARK(BM_PaletteKeystroke)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
