// The program's end: a job still running when the run loop returns finishes
// its store work before the store closes, and the closed store has folded
// its write-ahead log into the database file.
#include "app/program_end.h"
#include "qui/executor.h"
#include "shell_fixture.h"

#include <future>
#include <thread>

namespace quillery::test {
namespace {

TEST(ProgramEnd, WaitsForTheRunningJobThenClosesTheStore) {
    TempFolder folder;
    const auto path = folder.path() / "mail.sqlite";
    auto store = open_store(path);
    ASSERT_TRUE(store) << store.error().full();
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::promise<bool> written;
    qui::run_in_background([store = *store, released, &written] {
        released.wait();
        written.set_value(static_cast<bool>(store.set_setting("lavoro", std::string("finito"))));
    });
    std::thread ending([&] { end_program_work(*store); });
    go.set_value();
    ending.join();
    EXPECT_TRUE(written.get_future().get()) << "the job's write came before the close";
    EXPECT_FALSE(store->get_setting("lavoro")) << "closed";
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
    auto again = open_store(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again->get_setting("lavoro"), std::string("finito"));
}

}  // namespace
}  // namespace quillery::test
