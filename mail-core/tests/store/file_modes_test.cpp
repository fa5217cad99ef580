// The database file, its WAL companions and a folder created for it are private.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/mail_archive.h"
#include "store_fixture.h"

namespace quillery {
namespace {

// Keeps the nine permission bits and drops the file type. A failed stat is reported here, and the
// zeroed struct then gives 0, which matches none of the expected modes.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST(FileModes, DatabaseCompanionsAndNewFolderArePrivate) {
    testing::TempDir dir;
    const auto db = dir / "profile" / "mail.sqlite";
    auto store = open_store(db);
    ASSERT_TRUE(store) << store.error().full();
    // A write makes SQLite create the WAL companions. The store stays open during the checks
    // because closing the last connection normally removes them.
    ASSERT_TRUE(store->set_setting("k", std::string("v")));
    EXPECT_EQ(mode_of(db.parent_path()), 0700u);
    EXPECT_EQ(mode_of(db), 0600u);
    EXPECT_EQ(mode_of(db.string() + "-wal"), 0600u);
    EXPECT_EQ(mode_of(db.string() + "-shm"), 0600u);
}

TEST(FileModes, SharedFolderIsRefusedWithTheSecureContext) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "shared");
    // Set explicitly, since the umask affects the mode of a newly created folder.
    std::filesystem::permissions(dir / "shared", std::filesystem::perms(0755));
    const auto db = dir / "shared" / "mail.sqlite";
    auto store = open_store(db);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().message(), "Secure " + db.string());
    // The refusal has to come before the database file is created.
    EXPECT_FALSE(std::filesystem::exists(db));
}

TEST(FileModes, MemoryPathCreatesNoFile) {
    testing::TempDir dir;
    // If ":memory:" were taken as a relative path, the file would appear in this empty folder.
    std::filesystem::current_path(dir.path());
    auto store = open_store(":memory:");
    ASSERT_TRUE(store) << store.error().full();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // The working directory belongs to the whole process, so it is moved out of the temporary
    // folder for later tests.
    std::filesystem::current_path("/");
}

}  // namespace
}  // namespace quillery
