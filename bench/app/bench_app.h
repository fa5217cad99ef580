// The shell's benchmarks share one store of 100,000 generated messages in 3
// accounts (inbox and sent each), made once per process in a private
// temporary folder, and a root view on it whose work runs at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include <unistd.h>

#include "app/mail_app.h"
#include "message_generator.h"

namespace quillery::bench {

inline constexpr int kMessages = 100'000;
inline constexpr int kAccounts = 3;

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
                MailMessage m = generated(folders[static_cast<std::size_t>(uid % 6)], uid, random);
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

inline BenchData& data() {
    static BenchData bench;
    return bench;
}

// The root view with its first load done at once, as a test executor would;
// without a transport the program's own sync engine is built.
inline std::shared_ptr<MailApp> loaded_app(std::shared_ptr<MailTransport> transport = nullptr) {
    MailAppOptions options;
    options.paths = data_paths_in(data().folder);
    options.preferences = default_preferences();
    options.preferences.start_screen = StartScreen::inbox;
    options.executor.background = [](std::function<void()> fn) { fn(); };
    options.executor.to_ui = [](std::function<void()> fn) { fn(); };
    options.executor.after = [](std::chrono::milliseconds, std::function<void()>) {};
    options.transport = std::move(transport);
    return new_mail_app(*data().store, std::move(options));
}

}  // namespace quillery::bench
