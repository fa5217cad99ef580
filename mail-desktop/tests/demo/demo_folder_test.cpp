/*
 * Checks the life of the demo's data folders on the real file system. A folder is created under a
 * new name with access for its owner only, kept by a hold for as long as it is in use, and removed
 * when the hold ends. A cleanup pass then clears what ended runs left behind, telling them from
 * running ones by the lock on the hold file, or by age where there is no such file. The first test
 * works in the system's temporary folder, the other two in a scratch folder of their own.
 */
#include "demo/demo_folder.h"

#include "private_file/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using quillery::testing::mode_of;
using quillery::testing::TempDir;

TEST(DemoFolder, IsFreshPrivateAndUnpredictable) {
    auto first = quillery::create_demo_data_folder();
    auto second = quillery::create_demo_data_folder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(first->filename().string().starts_with("quillery-demo-"));
    // Sixteen characters follow the prefix, the same length the cleanup expects of a name it may
    // remove.
    EXPECT_EQ(first->filename().string().size(), std::string("quillery-demo-").size() + 16);
    EXPECT_EQ(first->filename().string().find(std::to_string(::getpid())), std::string::npos);
    EXPECT_EQ(mode_of(*first), 0700u);
    // Both stay held until the program ends, which removes them.
    EXPECT_TRUE(fs::exists(*first / ".quillery-hold"));
    EXPECT_TRUE(fs::exists(*second / ".quillery-hold"));
}

// Creation succeeds only where nothing has the name yet, be it a folder, a file or a link, and
// what was there stays as it was.
TEST(DemoFolder, RefusesAnythingAlreadyThere) {
    TempDir scratch;
    const fs::path planted = scratch.path() / "planted";
    fs::create_directory(planted);
    fs::permissions(planted, fs::perms(0777));
    EXPECT_FALSE(quillery::create_fresh_private_folder(planted));
    EXPECT_EQ(mode_of(planted), 0777u) << "an existing folder is not taken over";

    const fs::path target = scratch.path() / "elsewhere";
    fs::create_directory(target);
    fs::create_directory_symlink(target, scratch.path() / "link");
    // The link leads to a real folder, yet the link itself already occupies the name.
    EXPECT_FALSE(quillery::create_fresh_private_folder(scratch.path() / "link"));
    // A check that follows links would report this name as free, because its target does not
    // exist. The link has to be refused, and nothing may be created at the place it points to.
    fs::create_symlink(scratch.path() / "missing", scratch.path() / "dangling");
    EXPECT_FALSE(quillery::create_fresh_private_folder(scratch.path() / "dangling"));
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));

    std::ofstream(scratch.path() / "file") << "x";
    EXPECT_FALSE(quillery::create_fresh_private_folder(scratch.path() / "file"));

    const fs::path fresh = scratch.path() / "fresh";
    // The counterpart in the same parent: an unused name works, so the refusals above come from
    // what occupied the names.
    ASSERT_TRUE(quillery::create_fresh_private_folder(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);
}

// What the demo start clears out of the temporary folder: the folders no
// running program holds, and nothing else.
TEST(DemoFolder, OnlyFoldersNoProgramHoldsAreRemoved) {
    TempDir scratch;
    const fs::path parent = scratch.path();
    const fs::path outside = parent / "outside";
    // Reachable through two links placed below; its file shows whether the cleanup ever deletes
    // through one.
    fs::create_directory(outside);
    std::ofstream(outside / "keep") << "x";

    // Optional so that the hold can be ended in the middle of the test; it must still be alive
    // when the cleanup runs.
    std::optional<quillery::DemoFolderHold> held(quillery::hold_new_demo_folder(parent).value());
    EXPECT_TRUE(quillery::demo_folder_detail::is_demo_folder_name(held->path().filename().string()));
    EXPECT_EQ(mode_of(held->path()), 0700u);

    // A crashed run's folder: its hold file is there, locked by no one; links inside stay links.
    const fs::path crashed = parent / "quillery-demo-0123456789abcdef";
    ASSERT_TRUE(quillery::create_fresh_private_folder(crashed));
    // The temporary stream creates the file and closes it at once, so no lock remains on it.
    std::ofstream(crashed / ".quillery-hold");
    std::ofstream(crashed / "preferences.json") << "{}";
    fs::create_directory_symlink(outside, crashed / "link");
    // An earlier version's folder, without hold file: kept while it may be in use.
    const fs::path recent = parent / "quillery-demo-1111111111111111";
    ASSERT_TRUE(quillery::create_fresh_private_folder(recent));
    const fs::path old = parent / "quillery-demo-2222222222222222";
    ASSERT_TRUE(quillery::create_fresh_private_folder(old));
    // Only the age separates this folder from the recent one. It is set last, since creating
    // anything inside the folder afterwards would renew the time.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(25));
    // Never through a link, never a file, never a folder others may write in, never another name.
    fs::create_directory_symlink(outside, parent / "quillery-demo-3333333333333333");
    std::ofstream(parent / "quillery-demo-4444444444444444") << "x";
    const fs::path shared = parent / "quillery-demo-5555555555555555";
    fs::create_directory(shared);
    // Set separately because the process's umask would take bits away from the mode at creation.
    fs::permissions(shared, fs::perms(0777));
    // Right length but capital letters; the next one has 17 digits instead of 16. Neither counts
    // as a demo folder name.
    fs::create_directory(parent / "quillery-demo-ABCDEF0123456789");
    fs::create_directory(parent / "quillery-demo-0123456789abcdef0");

    // The crashed and the old folder. The count also covers the 17-digit name, which has no check
    // of its own below.
    EXPECT_EQ(quillery::remove_abandoned_demo_folders(parent), 2u);
    // Looks at the entry itself without following links, so a leftover link would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(crashed)));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(held->path() / ".quillery-hold"));
    EXPECT_TRUE(fs::is_directory(recent));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    EXPECT_TRUE(fs::is_symlink(parent / "quillery-demo-3333333333333333"));
    EXPECT_TRUE(fs::is_regular_file(parent / "quillery-demo-4444444444444444"));
    EXPECT_TRUE(fs::is_directory(shared));
    EXPECT_TRUE(fs::is_directory(parent / "quillery-demo-ABCDEF0123456789"));

    // Copied first, because the hold can no longer be asked for its path once it has ended.
    const fs::path held_path = held->path();
    held.reset();
    EXPECT_FALSE(fs::exists(held_path)) << "a hold removes its folder when it ends";
    // Comes last so that it sees what creation, cleanup and the end of the hold have left in the
    // parent.
    for (const auto& entry : fs::directory_iterator(parent))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".new")) << "no staging folder stays";
}

}  // namespace
