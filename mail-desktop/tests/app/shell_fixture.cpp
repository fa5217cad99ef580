/*
 * Builds the app under test with its files in a temporary folder, an in-memory store unless one is
 * given, and hooks that record what they receive. Background jobs, timers and thread bodies go
 * into queues and run on the calling thread when the test asks, so their order is fixed. The
 * executor's clock stands still until advance() moves it. The sample functions make records whose
 * ids build on each other, so that they fit together in a store.
 */
#include "shell_fixture.h"

#include "core/uuid.h"
#include "qui/testing.h"

#include <algorithm>

namespace quillery::test {

// The lambdas capture copies of the members, not `this`, and reach the queues through them. Work
// for the UI runs at once, inside the job that sends it.
ShellExecutor ManualExecutor::executor() {
    ShellExecutor executor;
    executor.background = [work = work_](std::function<void()> fn) { work->push_back(std::move(fn)); };
    executor.to_ui = [](std::function<void()> fn) { fn(); };
    executor.after = [timers = timers_, now = now_, order = order_](std::chrono::milliseconds delay,
                                                                     std::function<void()> fn) {
        // The running number keeps timers with the same due time in the order they were set.
        timers->push_back({*now + delay, (*order)++, std::move(fn)});
    };
    // The base is read once, here; afterwards both clocks differ from it only by the time
    // advanced.
    executor.utc_now = [now = now_, base = utc_now()] { return base + *now; };
    executor.steady_now = [now = now_, base = std::chrono::steady_clock::now()] { return base + *now; };
    return executor;
}

std::function<void(const std::string&, std::function<void()>)> ManualExecutor::held_thread() {
    return [threads = threads_](const std::string&, std::function<void()> body) { threads->push_back(std::move(body)); };
}

void ManualExecutor::run_threads() {
    while (!threads_->empty()) {
        // The body is taken out of the queue before it runs, since it may itself add another.
        auto body = std::move(threads_->front());
        threads_->pop_front();
        body();
    }
}

void ManualExecutor::run_one() {
    if (work_->empty()) return;
    auto fn = std::move(work_->front());
    work_->pop_front();
    fn();
}

void ManualExecutor::run_all() {
    while (!work_->empty()) run_one();
}

// Runs the timers due within the span, earliest first, and sets the clock to each one's due time
// before its call. A timer that sets itself again every 30 ms thus runs at 30, 60 and 90 in an
// advance of 100, and the one for 120 stays.
void ManualExecutor::advance(std::chrono::milliseconds by) {
    const auto target = *now_ + by;
    while (true) {
        // The search starts afresh on each round, because a timer's call may have added others.
        auto next = std::min_element(timers_->begin(), timers_->end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == timers_->end() || next->due > target) break;
        *now_ = next->due;
        // Moved out and erased before the call: a push_back from inside it could invalidate the
        // iterator.
        auto fn = std::move(next->fn);
        timers_->erase(next);
        fn();
    }
    *now_ = target;
}

TempFolder::TempFolder() {
    path_ = std::filesystem::temp_directory_path() / ("quillery-shell-test-" + new_uuid());
    std::filesystem::create_directories(path_);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have taken away rights on the folder, which would stop the removal. The
    // error_code forms keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

MailArchive memory_store() {
    auto store = open_memory_store();
    if (!store) throw std::runtime_error(store.error().full());
    return *store;
}

// The defaults are set before `adjust` runs, so a test can replace any of them, hooks included,
// before the app is built.
ShellHarness::ShellHarness(bool demo, std::optional<MailArchive> given, std::function<void(MailAppOptions&)> adjust)
    : store(given ? std::move(given) : std::optional<MailArchive>(memory_store())) {
    qui::testing::ensure_app();
    MailAppOptions options;
    options.paths = data_paths_in(folder.path());
    options.preferences = default_preferences();
    options.is_demo = demo;
    options.executor = manual.executor();
    options.hooks.post_notification = [this](const DesktopNotification& n) { notifications.push_back(n); };
    options.hooks.open_composer = [this](Shell&, const ComposerRequest& r) { composers.push_back(r); };
    if (adjust) adjust(options);
    app = new_mail_app(*store, std::move(options));
}

// The hooks write to members of this harness through `this`, so the harness lets go of the app
// while those members still exist.
ShellHarness::~ShellHarness() { app.reset(); }

Account sample_account(const std::string& id, std::int64_t sort_order) {
    Account account;
    account.id = id;
    account.displayName = "Casella " + id;
    account.email = id + "@esempio.it";
    account.imapHost = "imap.esempio.it";
    account.smtpHost = "smtp.esempio.it";
    account.username = account.email;
    account.sortOrder = sort_order;
    return account;
}

Folder sample_folder(const std::string& account_id, const std::string& path, FolderRole role) {
    Folder folder;
    folder.id = account_id + "|" + path;
    folder.accountId = account_id;
    folder.path = path;
    folder.name = path;
    folder.role = role;
    return folder;
}

MailMessage sample_message(const Folder& folder, std::int64_t uid, std::string subject) {
    MailMessage m;
    // For account "a", path "INBOX" and uid 7 the id is "a|INBOX|7"; the same folder and uid
    // always give the same id.
    m.id = folder.id + "|" + std::to_string(uid);
    m.accountId = folder.accountId;
    m.folderId = folder.id;
    m.folderRole = folder.role;
    m.uid = uid;
    m.subject = std::move(subject);
    m.fromAddress = "mittente@esempio.it";
    m.threadKey = m.id;
    m.date = utc_now();
    return m;
}

void show_messages(MailboxState& mailbox, std::vector<MailMessage> messages) {
    MailboxListModel model;
    for (MailMessage& message : messages) {
        // The row holds the message's index, read before the message is appended: 0 for the first,
        // 1 for the second.
        model.rows.push_back({MailboxRow::Kind::Message, model.messages.size()});
        model.ids.push_back(message.id);
        model.previews.push_back(std::make_shared<const std::string>());
        model.labels.emplace_back();
        model.messages.push_back(std::move(message));
    }
    mailbox.list_model = std::make_shared<const MailboxListModel>(std::move(model));
}

void show_messages(MailApp& app, std::vector<MailMessage> messages) { show_messages(app.mailbox, std::move(messages)); }

}  // namespace quillery::test
