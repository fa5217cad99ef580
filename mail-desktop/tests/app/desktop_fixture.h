// A MailApp on an in-memory store whose background work and timers wait
// until the test releases them, so every interleaving is played exactly.
// Declared without the shell's own header: the shell's tests add it through
// shell_fixture.h, a view's test reaches the app through view_harness.h.
#pragma once

#include "engine/mail_transport.h"
#include "platform/shell_executor.h"
#include "shell/composer_request.h"
#include "shell/desktop_hooks.h"
#include "store/mail_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillery {
class MailApp;
struct MailAppOptions;
struct MailboxState;
}  // namespace quillery

namespace quillery::test {

// A server that accepts every change: removal deletes the stored account,
// moves, deletes and flags succeed; anything else fails as offline. Records
// the messages handed to it.
class AcceptingTransport : public MailTransport {
public:
    Result<SyncSummary> sync_all_accounts(const MailArchive&) override { return SyncSummary{}; }
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage&) override { return fail("Trasporto offline"); }
    Result<void> store_flags(const MailArchive&, const std::vector<MailMessage>& m, MessageFlag, bool) override { return record(m); }
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) override {
        return fail("Trasporto offline");
    }
    Result<void> add_account(const MailArchive&, const Account&, std::string_view) override { return {}; }
    Result<void> update_account(const MailArchive&, const Account&, std::optional<std::string_view>) override { return {}; }
    Result<void> remove_account(const MailArchive& store, const std::string& id) override { return store.delete_account(id); }
    Result<void> test_account(const Account&, std::string_view) override { return {}; }
    Result<void> move_on_server(const MailArchive&, const std::vector<MailMessage>& m, FolderRole) override { return record(m); }
    Result<void> delete_on_server(const MailArchive&, const std::vector<MailMessage>& m) override { return record(m); }
    Result<std::string> fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo&) override {
        return fail("Trasporto offline");
    }
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive&, const MailMessage&) override {
        return fail("Trasporto offline");
    }
    Result<std::uint64_t> sync_folder(const MailArchive&, const Folder&) override { return 0; }
    Result<void> watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) override {
        return fail("Trasporto offline");
    }
    std::vector<std::vector<MailMessage>> calls;

private:
    Result<void> record(const std::vector<MailMessage>& messages) {
        calls.push_back(messages);
        return {};
    }
};

class ManualExecutor {
public:
    ManualExecutor() = default;
    ManualExecutor(const ManualExecutor&) = delete;
    ManualExecutor& operator=(const ManualExecutor&) = delete;
    // Held work may hold the executor's own functions (a timer that re-arms
    // itself), which hold these queues: dropping it breaks the cycle.
    // Moved out first: what the held work owns may post more while it goes.
    ~ManualExecutor() {
        [[maybe_unused]] auto timers = std::exchange(*timers_, {});
        [[maybe_unused]] auto work = std::exchange(*work_, {});
        [[maybe_unused]] auto threads = std::exchange(*threads_, {});
    }
    ShellExecutor executor();
    std::size_t pending_work() const { return work_->size(); }
    // Runs the oldest held work item (and the completion it posts).
    void run_one();
    void run_all();
    // Moves the timer clock on, firing the timers that fall due in order; the
    // executor's clocks follow it.
    void advance(std::chrono::milliseconds by);
    std::size_t pending_timers() const { return timers_->size(); }
    // Thread work runs on real threads (the watchers wait on real peers)
    // unless a test puts this in the executor's place: then it is held in a
    // queue of its own, apart from the jobs, until run_threads.
    std::function<void(const std::string&, std::function<void()>)> held_thread();
    std::size_t pending_threads() const { return threads_->size(); }
    void run_threads();

private:
    struct Timer {
        std::chrono::milliseconds due;
        std::uint64_t order;
        std::function<void()> fn;
    };
    std::shared_ptr<std::deque<std::function<void()>>> work_ = std::make_shared<std::deque<std::function<void()>>>();
    std::shared_ptr<std::deque<std::function<void()>>> threads_ = std::make_shared<std::deque<std::function<void()>>>();
    std::shared_ptr<std::vector<Timer>> timers_ = std::make_shared<std::vector<Timer>>();
    std::shared_ptr<std::chrono::milliseconds> now_ = std::make_shared<std::chrono::milliseconds>(0);
    std::shared_ptr<std::uint64_t> order_ = std::make_shared<std::uint64_t>(0);
};

// A fresh data folder under the test's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ShellHarness {
    explicit ShellHarness(bool demo = false, std::optional<MailArchive> store = std::nullopt,
                          std::function<void(MailAppOptions&)> adjust = nullptr);
    ~ShellHarness();

    TempFolder folder;
    ManualExecutor manual;
    std::optional<MailArchive> store;
    std::shared_ptr<MailApp> app;
    std::vector<DesktopNotification> notifications;
    std::vector<ComposerRequest> composers;
    // Makes the first load go through when it was held.
    void settle() { manual.run_all(); }
};

MailArchive memory_store();
// Installs these messages as the shown list, in order.
void show_messages(MailboxState& mailbox, std::vector<MailMessage> messages);
void show_messages(MailApp& app, std::vector<MailMessage> messages);
Account sample_account(const std::string& id, std::int64_t sort_order = 0);
Folder sample_folder(const std::string& account_id, const std::string& path, FolderRole role);
MailMessage sample_message(const Folder& folder, std::int64_t uid, std::string subject = "Oggetto");

}  // namespace quillery::test
