/*
 * Checks, on real permission bits, that private files end up as 0600 inside a folder of 0700. The
 * folder is prepared first, and both creating and writing a file do this themselves when it is
 * missing. An existing folder that is open to others is refused, whereas an existing regular file
 * is tightened. Failures must leave the old entry in place and no temporary file beside it.
 */
#include "private_file/private_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quillery {
namespace {

using testing::mode_of;
using testing::read_all;
using testing::TempDir;
using testing::temporary_files_in;
namespace fs = std::filesystem;

// The mode comes from the process umask, so tests that depend on it set it explicitly afterwards.
// The stream closes at the end of the statement, so the text is on disk on return.
void write_plain(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PrivateFile, PathsWithoutFileNameAreRefused) {
    // The standard library reports ".." as the file name of "a/..", so that form has to be refused
    // beyond a check for an empty name.
    for (const char* path : {"/", "", "a/..", "a/"}) {
        auto result = ensure_private_parent(path);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().full(), "Private file path must have a filename") << path;
    }
}

// Only the direct parent has to be 0700. The mode of "outer" is left open here, and the file
// itself is not created.
TEST(PrivateFile, MissingFolderIsCreatedPrivateAndAncestorsKeepTheirMode) {
    TempDir dir;
    const fs::path file = dir.path() / "outer" / "inner" / "mail.sqlite";
    ASSERT_TRUE(ensure_private_parent(file));
    EXPECT_EQ(mode_of(file.parent_path()), 0700u);
    EXPECT_NE(mode_of(dir.path() / "outer"), 0u);
    EXPECT_FALSE(fs::exists(file));
    // A second call only examines the folder.
    EXPECT_TRUE(ensure_private_parent(file));
}

TEST(PrivateFile, FolderOpenToOthersIsRefusedAndLeftUnchanged) {
    TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    // One bit for group or others is enough: 0740 lets the group read, and 0701 lets others pass
    // through. The folder is not tightened silently, so its mode must be the same after the
    // refusal.
    for (unsigned mode : {0755u, 0740u, 0701u}) {
        fs::permissions(shared, static_cast<fs::perms>(mode));
        auto result = ensure_private_parent(shared / "mail.sqlite");
        ASSERT_FALSE(result) << mode;
        EXPECT_EQ(result.error().full(),
                  "Database directory grants access to other users; choose a private profile directory");
        EXPECT_EQ(mode_of(shared), mode);
    }
}

TEST(PrivateFile, FolderNameTakenByAFileFails) {
    TempDir dir;
    write_plain(dir.path() / "taken", "x");
    EXPECT_FALSE(ensure_private_parent(dir.path() / "taken" / "mail.sqlite"));
}

// The file exists and is private before anything is written to it, so later content is not exposed
// for a moment.
TEST(PrivateFile, CreateMakesAnEmptyPrivateFile) {
    TempDir dir;
    const fs::path db = dir.path() / "data" / "mail.sqlite";
    ASSERT_TRUE(create_private_file(db));
    EXPECT_EQ(fs::file_size(db), 0u);
    EXPECT_EQ(mode_of(db), 0600u);
    EXPECT_EQ(mode_of(db.parent_path()), 0700u);
    EXPECT_EQ(temporary_files_in(db.parent_path()), 0);
}

// SQLite keeps recent changes in the -wal file, so it needs the same protection as the database. A
// companion that does not exist, here -shm, is not created.
TEST(PrivateFile, CreateKeepsAnExistingFileAndProtectsItsCompanions) {
    TempDir dir;
    const fs::path db = dir.path() / "mail.sqlite";
    write_plain(db, "content");
    write_plain(dir.path() / "mail.sqlite-wal", "wal");
    for (const char* name : {"mail.sqlite", "mail.sqlite-wal"}) fs::permissions(dir.path() / name, fs::perms(0644));
    ASSERT_TRUE(create_private_file(db));
    EXPECT_EQ(read_all(db), "content");
    EXPECT_EQ(mode_of(db), 0600u);
    EXPECT_EQ(mode_of(dir.path() / "mail.sqlite-wal"), 0600u);
    EXPECT_FALSE(fs::exists(dir.path() / "mail.sqlite-shm"));
}

TEST(PrivateFile, CreateRefusesFoldersAndLinks) {
    TempDir dir;
    const fs::path folder = dir.path() / "folder.sqlite";
    fs::create_directory(folder);
    const fs::path target = dir.path() / "target";
    write_plain(target, "x");
    const fs::path link = dir.path() / "link.sqlite";
    fs::create_symlink(target, link);
    // Following this link finds nothing, so a check that follows links would take the path for
    // free. The link itself must be examined, and its target must not come into being.
    const fs::path dangling = dir.path() / "dangling.sqlite";
    fs::create_symlink(dir.path() / "nowhere", dangling);
    for (const fs::path& path : {folder, link, dangling}) {
        auto result = create_private_file(path);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().full(), "Private path must be a regular file: " + path.string());
    }
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_EQ(temporary_files_in(dir.path()), 0);
}

// Protecting does not create: a missing file is an error that carries the system's text.
TEST(PrivateFile, ProtectRefusesMissingFilesWithTheSystemError) {
    TempDir dir;
    auto result = protect_private_file(dir.path() / "missing");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().full().find("os error"), std::string::npos);
}

TEST(PrivateFile, WriteReplacesContentAtomicallyAndPrivately) {
    TempDir dir;
    const fs::path file = dir.path() / "config" / "settings.json";
    ASSERT_TRUE(write_private_file(file, "first"));
    EXPECT_EQ(read_all(file), "first");
    // Loosened on purpose to show that the second write restores 0600 instead of keeping the mode
    // of the file it replaces. Empty content is valid and still replaces the old text.
    fs::permissions(file, fs::perms(0644));
    ASSERT_TRUE(write_private_file(file, ""));
    EXPECT_EQ(read_all(file), "");
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(temporary_files_in(file.parent_path()), 0);
}

TEST(PrivateFile, FailedWriteKeepsTheOldTargetAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path target = dir.path() / "occupied";
    // A folder in the target's place makes the final rename fail, after the new content was
    // written under a temporary name.
    fs::create_directory(target);
    write_plain(target / "inside", "keep");
    EXPECT_FALSE(write_private_file(target, "new"));
    EXPECT_EQ(read_all(target / "inside"), "keep");
    EXPECT_EQ(temporary_files_in(dir.path()), 0);
}

}  // namespace
}  // namespace quillery
