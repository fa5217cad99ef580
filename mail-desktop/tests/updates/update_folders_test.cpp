/*
 * Checks how work folders for updates are made and how old ones are cleared, using real
 * directories. The fixture gives every test a directory of its own and a fixed present time, and
 * folders are aged by setting their modification time relative to it. remove_stale_update_folders
 * then gets both the directory and that time, so the outcome does not depend on the real clock.
 */
#include "updates/update_folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

namespace quillery {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using Clock = std::chrono::system_clock;

class UpdateFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and test name keep test programs running side by side out of one
        // another's directories. A leftover from an earlier process with the same number is
        // removed first.
        temp_ = fs::temp_directory_path() / ("update-folders-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(temp_);
        fs::create_directories(temp_);
    }
    void TearDown() override { fs::remove_all(temp_); }

    // The time is set last, because creating content.bin inside the folder updates the folder's
    // own modification time.
    fs::path folder(const std::string& name, Clock::time_point modified) {
        const fs::path path = temp_ / name;
        fs::create_directories(path);
        std::ofstream(path / "content.bin") << "x";
        touch(path, modified);
        return path;
    }
    // Sets access and modification time to whole seconds. With AT_SYMLINK_NOFOLLOW a link gets the
    // time itself; otherwise ageing the link would change its target instead.
    static void touch(const fs::path& path, Clock::time_point when) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    fs::path temp_;
    Clock::time_point now_ = Clock::time_point(std::chrono::seconds(1'800'000'000));
};

TEST_F(UpdateFolders, RemovesOnlyStaleOwnPrefixedFolders) {
    const auto fresh = folder("quillery-update-fresh", now_ - hours(23));
    const auto stale = folder("quillery-update-stale", now_ - hours(25));
    // An age of exactly 86400 seconds is still kept, so a folder must be older than a day to go:
    // 25 hours is 90000 seconds and is removed.
    const auto exactly_a_day = folder("quillery-update-day", now_ - std::chrono::seconds(86400));
    // A modification time ahead of the present gives a negative age, which must not count as old.
    const auto future = folder("quillery-update-future", now_ + hours(2));
    // Old enough to go, but the prefix is compared with its case.
    const auto other_case = folder("Quillery-Update-abc", now_ - hours(48));
    const auto other_name = folder("other-stale", now_ - hours(48));
    std::ofstream(temp_ / "quillery-update-file") << "not a folder";
    touch(temp_ / "quillery-update-file", now_ - hours(48));
    // A link with the prefix to an old folder elsewhere: neither the link nor
    // what it points at may go.
    const auto target = folder("link-target", now_ - hours(48));
    fs::create_directory_symlink(target, temp_ / "quillery-update-link");
    touch(temp_ / "quillery-update-link", now_ - hours(48));

    remove_stale_update_folders(temp_, now_);

    EXPECT_FALSE(fs::exists(stale));
    // Looking for the file inside also catches a folder that was emptied but left standing,
    // including the link's target.
    for (const auto& kept : {fresh, exactly_a_day, future, other_case, other_name, target})
        EXPECT_TRUE(fs::exists(kept / "content.bin")) << kept;
    EXPECT_TRUE(fs::exists(temp_ / "quillery-update-file"));
    EXPECT_TRUE(fs::is_symlink(temp_ / "quillery-update-link"));
}

TEST_F(UpdateFolders, MissingTemporaryFolderIsSilent) {
    // There is nothing to compare afterwards; an exception from this call would fail the test.
    remove_stale_update_folders(temp_ / "absent", now_);
    SUCCEED();
}

TEST_F(UpdateFolders, WorkFolderIsNewAndPrivate) {
    auto made = create_update_work_folder(temp_);
    ASSERT_TRUE(made) << made.error().full();
    const std::string name = made->filename().string();
    EXPECT_TRUE(name.starts_with("quillery-update-"));
    // The prefix has 16 characters, and 36 more follow it. The same prefix is what the clearing of
    // stale folders looks for, so a work folder left behind can be found again.
    EXPECT_EQ(name.size(), 16u + 36u);
    struct stat info {};
    // lstat does not follow links, so a link to a directory would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(made->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A missing parent is an error and is not created on the way.
    EXPECT_FALSE(create_update_work_folder(temp_ / "absent"));
}

}  // namespace
}  // namespace quillery
