#include "demo/demo_folder.h"

#include "private_file/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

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
    EXPECT_EQ(first->filename().string().size(), std::string("quillery-demo-").size() + 16);
    EXPECT_EQ(first->filename().string().find(std::to_string(::getpid())), std::string::npos);
    EXPECT_EQ(mode_of(*first), 0700u);
    fs::remove(*first);
    fs::remove(*second);
}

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
    EXPECT_FALSE(quillery::create_fresh_private_folder(scratch.path() / "link"));
    fs::create_symlink(scratch.path() / "missing", scratch.path() / "dangling");
    EXPECT_FALSE(quillery::create_fresh_private_folder(scratch.path() / "dangling"));
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));

    std::ofstream(scratch.path() / "file") << "x";
    EXPECT_FALSE(quillery::create_fresh_private_folder(scratch.path() / "file"));

    const fs::path fresh = scratch.path() / "fresh";
    ASSERT_TRUE(quillery::create_fresh_private_folder(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);
}

}  // namespace
