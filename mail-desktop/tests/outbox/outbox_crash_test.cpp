// A send cut off by SIGKILL at each of its steps, then the program started
// again on the same store: every mail has either left exactly once or is
// still in the outbox; nothing is lost and nothing leaves twice unasked. The
// outbox runs in a child process (this test binary again, running only the
// child test below), so the kill is real.
#include "app/mail_app.h"
#include "outbox/outbox_page.h"
#include "outbox_fixture.h"
#include "qui/testing.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDirVariable = "QUILLERY_CRASH_DIR";
constexpr const char* kStepVariable = "QUILLERY_CRASH_STEP";

// Where the child kills itself: after the claim, inside the send before the
// server accepted the mail, after it accepted but before its reply reached
// the program, between that reply and the Sent copy, after the send job's own
// store work, or nowhere (a run that ends normally).
enum class Step { after_claim, before_accept, after_accept, after_reply, before_finish, none };

Step step_from_environment() {
    const char* text = std::getenv(kStepVariable);
    return text ? static_cast<Step>(std::atoi(text)) : Step::none;
}

std::atomic<bool> kill_at_finish{false};

// A server whose acceptance is a line appended and flushed to a log file; its
// reply is the mail's acceptance callback, as the engine makes it.
std::shared_ptr<SendRecorder> logging_server(std::filesystem::path log, Step step) {
    auto server = std::make_shared<SendRecorder>();
    server->on_send = [log = std::move(log), step](const OutgoingMail& mail) -> Result<SendOutcome> {
        if (step == Step::before_accept) std::raise(SIGKILL);
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        const std::string line = mail.subject + "\n";
        const bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                             ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!written) return fail("log non scritto");
        if (step == Step::after_accept) std::raise(SIGKILL);
        if (mail.on_accepted) mail.on_accepted();
        if (step == Step::after_reply) std::raise(SIGKILL);
        return SendOutcome{};
    };
    return server;
}

// The child: the program on the shared folder, queueing one mail on its first run.
TEST(OutboxCrashChild, RunsTheOutboxUntilItsStep) {
    const char* dir_text = std::getenv(kDirVariable);
    if (!dir_text) GTEST_SKIP() << "started only by OutboxCrash";
    const std::filesystem::path dir(dir_text);
    const Step step = step_from_environment();
    qui::testing::ensure_app();
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(store) << store.error().full();
    ASSERT_TRUE(store->upsert_account(sample_account("a")));
    ManualExecutor manual;
    MailAppOptions options;
    options.paths = data_paths_in(dir);
    options.preferences = default_preferences();
    options.executor = manual.executor();
    options.executor.to_ui = [](std::function<void()> fn) {
        if (kill_at_finish) std::raise(SIGKILL);
        fn();
    };
    options.transport = logging_server(dir / "delivered.log", step);
    auto app = new_mail_app(*store, std::move(options));
    manual.run_all();
    if (step != Step::none) {
        ASSERT_TRUE(app->enqueue_outgoing(queued_item(*app, {.delay = 0ms, .files = {{"a.txt", "a"}}})));
    }
    manual.advance(0ms);
    if (step == Step::after_claim) std::raise(SIGKILL);
    kill_at_finish = step == Step::before_finish;
    manual.run_all();
    manual.advance(1min);
    manual.run_all();
}

struct ChildRun {
    bool killed = false;
    int exit_code = -1;
};

ChildRun run_child(const std::filesystem::path& dir, Step step) {
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env_texts{std::string(kDirVariable) + "=" + dir.string(),
                                       std::string(kStepVariable) + "=" + std::to_string(static_cast<int>(step))};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (!std::string_view(*e).starts_with("QUILLERY_CRASH_")) env.push_back(*e);
    }
    for (std::string& text : env_texts) env.push_back(text.data());
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=OutboxCrashChild.*";
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) return {};
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return {};
    return {WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::size_t delivered(const std::filesystem::path& dir) {
    std::ifstream log(dir / "delivered.log");
    std::size_t lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    return lines;
}

TEST(OutboxCrash, AKillAtAnyStepOfASendNeitherLosesNorRepeatsTheMail) {
    const std::string interrupted = "Invio interrotto: controlla nella cartella Inviata se è partito prima di riprovare.";
    struct Case {
        Step step;
        std::size_t sent;
        std::optional<std::string> left;  // what the row left behind says; none: no row is left
        const char* what;
    };
    const std::vector<Case> cases{{Step::after_claim, 0, interrupted, "after the claim"},
                                  {Step::before_accept, 0, interrupted, "before the server accepted"},
                                  {Step::after_accept, 1, interrupted, "after the server accepted, before its reply"},
                                  {Step::after_reply, 1, sent_without_copy_text(), "between the reply and the Sent copy"},
                                  {Step::before_finish, 1, std::nullopt, "after the send job's store work"}};
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(run_child(folder.path(), c.step).killed) << c.what;
        EXPECT_EQ(delivered(folder.path()), c.sent) << c.what;
        for (int restart = 0; restart < 2; ++restart) {
            const ChildRun again = run_child(folder.path(), Step::none);
            ASSERT_EQ(again.exit_code, 0) << c.what;
        }
        EXPECT_EQ(delivered(folder.path()), c.sent) << c.what << ": sent again after the restart";
        auto store = open_store(folder.path() / "mail.sqlite");
        ASSERT_TRUE(store);
        const auto rows = *store->load_outbox();
        ASSERT_EQ(rows.size(), c.left ? 1u : 0u) << c.what;
        if (!c.left) continue;
        EXPECT_EQ(rows[0].status, OutboxStatus::failed) << c.what;
        EXPECT_EQ(rows[0].error, *c.left) << c.what;
        EXPECT_EQ(rows[0].acceptedAt.has_value(), c.step == Step::after_reply) << c.what;
        if (c.sent == 0) {
            EXPECT_TRUE(std::filesystem::exists(folder.path() / "Outbox" / rows[0].id)) << c.what;
        }
    }
}

}  // namespace
}  // namespace quillery::test
