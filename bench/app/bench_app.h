// The shell's benchmarks share one store of 100,000 generated messages in 3
// accounts (inbox and sent each) and 2,000 tasks, made once per process in a
// private temporary folder, and a root view on it whose work runs at once.
// The newest messages fall on today and the rest a minute apart before it,
// so the day's and the week's figures count real mail.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include <unistd.h>

#include "app/mail_app.h"
#include "home/home_dates.h"
#include "message_generator.h"
#include "tasks/new_task.h"

namespace quillery::bench {

inline constexpr int kMessages = 100'000;
inline constexpr int kAccounts = 3;
inline constexpr int kTasks = 2'000;
// How many of the newest messages fall on today, between midnight and now.
inline constexpr int kToday = 1'200;

// The date of a UID: the newest kToday spread over today so far, the others
// a minute apart before today began.
inline UtcTime bench_date(int uid, UtcTime day_start, UtcTime now) {
    const int from_newest = kMessages - 1 - uid;
    if (from_newest < kToday) return now - (now - day_start) * (from_newest + 1) / (kToday + 1);
    return day_start - std::chrono::minutes(from_newest - kToday + 1);
}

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
        const UtcTime now = utc_now();
        const UtcTime day_start = local_day_start(now, local_zone()).since;
        std::mt19937 random(42);
        for (int start = 0; start < kMessages; start += 1000) {
            std::vector<MailMessage> batch;
            for (int uid = start; uid < start + 1000; ++uid) {
                MailMessage m = generated(folders[static_cast<std::size_t>(uid % 6)], uid, random,
                                          bench_date(uid, day_start, now));
                m.isSeen = uid % 7 != 0;
                batch.push_back(std::move(m));
            }
            (void)store->upsert_messages(batch);
        }
        add_tasks(now);
    }
    ~BenchData() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::optional<MailArchive> store;

private:
    // Spread over the four columns, with due dates, labels and linked
    // messages as the board shows them.
    void add_tasks(UtcTime now) {
        for (int i = 0; i < kTasks; ++i) {
            TaskItem task = new_task(fmt::format("Attività {} da completare per il cliente", i), "Tu");
            task.status = static_cast<TaskStatus>(i % 4);
            task.priority = static_cast<TaskPriority>(i % 3);
            if (i % 3 == 0) task.dueDate = now + std::chrono::hours(i % 240);
            if (i % 5 == 0) task.labels = {"cliente", "fattura"};
            if (i % 2 == 0) task.sourceMessageId = fmt::format("a0-inbox|{}", i * 6);
            task.sortOrder = static_cast<double>(i);
            (void)store->upsert_task(task);
        }
    }
};

inline BenchData& data() {
    static BenchData bench;
    return bench;
}

// The root view with its first load done at once, as a test executor would;
// without a transport the program's own sync engine is built.
inline std::shared_ptr<MailApp> loaded_app(std::shared_ptr<MailTransport> transport = nullptr,
                                           std::optional<ShellExecutor> executor = std::nullopt) {
    MailAppOptions options;
    options.paths = data_paths_in(data().folder);
    options.preferences = default_preferences();
    options.preferences.start_screen = StartScreen::inbox;
    if (executor) {
        options.executor = std::move(*executor);
    } else {
        options.executor.background = [](std::function<void()> fn) { fn(); };
        options.executor.to_ui = [](std::function<void()> fn) { fn(); };
    }
    options.executor.after = [](std::chrono::milliseconds, std::function<void()>) {};
    options.transport = std::move(transport);
    return new_mail_app(*data().store, std::move(options));
}

}  // namespace quillery::bench
