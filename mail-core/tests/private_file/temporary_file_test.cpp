/*
 * Follows a temporary file from its creation in a folder, through writing, to a move onto its
 * target or its deletion. The object owns the file under the temporary name: a refused move leaves
 * it the owner and the file goes with it, while after a successful one the target outlives it.
 * Paths are fixed at creation, so a later change of the current folder does not matter.
 */
#include "private_file/temporary_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace quillery {
namespace {

using testing::mode_of;
using testing::TempDir;
using testing::temporary_files_in;
namespace fs = std::filesystem;

TEST(TemporaryFile, IsCreatedPrivateUnderARandomNameAndDeletedWhenDropped) {
    TempDir dir;
    // Declared outside the block so that it can still be checked once the object is gone.
    fs::path path;
    {
        auto file = TemporaryFile::create_in(dir.path());
        ASSERT_TRUE(file) << file.error().full();
        path = file->path();
        EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})")));
        EXPECT_EQ(path.parent_path(), dir.path());
        EXPECT_EQ(mode_of(path), 0600u);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TemporaryFile, MoveNoReplaceNeverOverwrites) {
    TempDir dir;
    const fs::path target = dir.path() / "target";
    std::ofstream(target) << "existing";
    {
        auto file = TemporaryFile::create_in(dir.path());
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write_all("new"));
        // The result has two levels: the outer one tells whether the call worked, the inner one
        // whether the file was moved. A taken target is therefore no error, only false.
        auto moved = file->move_no_replace(target);
        ASSERT_TRUE(moved);
        EXPECT_FALSE(*moved);
    }
    // "existing" has 8 bytes and "new" has 3, so the size tells which content the target holds.
    EXPECT_EQ(fs::file_size(target), 8u);
    EXPECT_EQ(temporary_files_in(dir.path()), 0);

    fs::remove(target);
    auto file = TemporaryFile::create_in(dir.path());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write_all("new"));
    auto moved = file->move_no_replace(target);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(*moved);
    file = TemporaryFile::create_in(dir.path());  // drops the moved one: the target stays
    EXPECT_EQ(fs::file_size(target), 3u);
}

TEST(TemporaryFile, RelativeFolderIsMadeAbsolute) {
    TempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    auto file = TemporaryFile::create_in("");
    // Put back before the first ASSERT, since a return there would leave the process inside a
    // folder about to be deleted.
    fs::current_path(previous);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->path().is_absolute());
    EXPECT_EQ(file->path().parent_path(), dir.path());
}

TEST(TemporaryFile, MissingFolderNamesThePathInTheError) {
    TempDir dir;
    auto file = TemporaryFile::create_in(dir.path() / "missing");
    ASSERT_FALSE(file);
    // The rest of the name is random, so the comparison stops after "/.tmp".
    EXPECT_NE(file.error().full().find(" at path \"" + (dir.path() / "missing").string() + "/.tmp"),
              std::string::npos)
        << file.error().full();
}

}  // namespace
}  // namespace quillery
