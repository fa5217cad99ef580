// A second process holding SQLite's write lock: opening waits up to the
// 5000 ms busy timeout, then fails with SQLite's busy error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "store/mail_archive.h"
#include "store_fixture.h"

namespace quillery {
namespace {

// Forks a process that takes the write lock, reports on `ready`, and keeps it
// for hold_ms or until a byte arrives on `release`.
pid_t hold_write_lock(const std::filesystem::path& db, int ready, int release, int hold_ms) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    auto c = sql::Connection::open(db.string(), 0x6);
    if (!c || !c->execute_batch("BEGIN IMMEDIATE; INSERT INTO setting VALUES('holder','1');")) _exit(1);
    char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(1);
    if (hold_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    } else if (read(release, &byte, 1) != 1) {
        _exit(1);
    }
    _exit(c->execute_batch("COMMIT;") ? 0 : 1);
}

struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    int fds[2];
};

void wait_ready(int fd) {
    char byte = 0;
    ASSERT_EQ(read(fd, &byte, 1), 1);
}

int wait_child(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Locking, OpenWaitsForAShortWriteTransaction) {
    testing::TempDir dir;
    ASSERT_TRUE(open_store(dir / "mail.sqlite"));
    Pipe ready, release;
    const pid_t child = hold_write_lock(dir / "mail.sqlite", ready.fds[1], release.fds[0], 400);
    wait_ready(ready.fds[0]);
    auto store = open_store(dir / "mail.sqlite");
    EXPECT_TRUE(store) << store.error().full();
    EXPECT_EQ(wait_child(child), 0);
    EXPECT_EQ(*store->get_setting("holder"), std::optional<std::string>("1"));
}

TEST(Locking, OpenFailsWhenTheLockOutlastsTheBusyTimeout) {
    testing::TempDir dir;
    ASSERT_TRUE(open_store(dir / "mail.sqlite"));
    Pipe ready, release;
    const pid_t child = hold_write_lock(dir / "mail.sqlite", ready.fds[1], release.fds[0], 0);
    wait_ready(ready.fds[0]);
    const auto started = std::chrono::steady_clock::now();
    auto store = open_store(dir / "mail.sqlite");
    const auto waited = std::chrono::steady_clock::now() - started;
    char byte = 1;
    ASSERT_EQ(write(release.fds[1], &byte, 1), 1);
    EXPECT_EQ(wait_child(child), 0);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().full(), "database is locked");
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
}

}  // namespace
}  // namespace quillery
