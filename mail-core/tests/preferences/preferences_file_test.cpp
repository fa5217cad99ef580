/*
 * Exercises saving and loading preferences against real files, each test in its own scratch
 * folder. What save_preferences writes is exactly the text of preferences_to_json, and
 * load_preferences must turn it back into an equal value. A missing file is a normal start with
 * defaults, while anything present but unusable is an error. A save that fails must leave what was
 * there before.
 */
#include "store/preferences.h"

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

// Loading has no side effect: the defaults are returned but not written, so the file appears only
// with the first save.
TEST(PreferencesFile, MissingFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    const fs::path path = dir.path() / "preferences.json";
    auto loaded = load_preferences(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, default_preferences());
    EXPECT_FALSE(fs::exists(path));
}

// The folder "data" does not exist yet, so the save has to create it as 0700 and the file as 0600.
TEST(PreferencesFile, SaveCreatesThePrivateFolderAndLoadReadsItBack) {
    TempDir dir;
    const fs::path path = dir.path() / "data" / "preferences.json";
    Preferences p;
    p.sync_minutes = 15;
    // 1.3 has no exact binary form, so the equality below also shows that the text keeps enough
    // digits.
    p.message_zoom = 1.3f;
    p.notify_muted_accounts = {"x"};
    ASSERT_TRUE(save_preferences(p, path));
    EXPECT_EQ(mode_of(path.parent_path()), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(read_all(path), preferences_to_json(p));
    auto loaded = load_preferences(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, p);
    EXPECT_EQ(temporary_files_in(path.parent_path()), 0);
}

// Unknown keys are tolerated in reading but have no place in Preferences, so a hand-added entry is
// lost with the next save.
TEST(PreferencesFile, HandEditedUnknownKeysLoadAndAreDroppedOnSave) {
    TempDir dir;
    const fs::path path = dir.path() / "preferences.json";
    std::ofstream(path) << R"({"syncMinutes": 2, "handAdded": {"a": 1}})";
    auto loaded = load_preferences(path);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(save_preferences(*loaded, path));
    EXPECT_EQ(read_all(path).find("handAdded"), std::string::npos);
}

// The link leads to a valid "{}", so it is refused for being a link and not for its content.
TEST(PreferencesFile, FoldersAndLinksAreNotRegularFiles) {
    TempDir dir;
    const fs::path folder = dir.path() / "folder.json";
    fs::create_directory(folder);
    const fs::path real = dir.path() / "real.json";
    std::ofstream(real) << "{}";
    const fs::path link = dir.path() / "link.json";
    fs::create_symlink(real, link);
    for (const fs::path& path : {folder, link}) {
        auto loaded = load_preferences(path);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().full(), "Le preferenze devono essere un file regolare");
    }
}

TEST(PreferencesFile, SizeCapIsOneMebibyte) {
    TempDir dir;
    const fs::path path = dir.path() / "preferences.json";
    const std::string body = "{}";
    // Trailing spaces keep the JSON valid, so only size can matter: 2 + 1048574 bytes make exactly
    // 1048576, which passes. The one byte appended next goes over the cap.
    std::ofstream(path, std::ios::binary) << body << std::string(1024 * 1024 - body.size(), ' ');
    EXPECT_TRUE(load_preferences(path));
    std::ofstream(path, std::ios::binary | std::ios::app) << " ";
    auto loaded = load_preferences(path);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().full(), "File preferenze troppo grande");
}

TEST(PreferencesFile, BadContentAndUnreadableFilesNameTheirFault) {
    TempDir dir;
    const fs::path path = dir.path() / "preferences.json";
    // An empty file is not treated like a missing one: it is invalid and gives no defaults. A
    // leading byte order mark is refused as well.
    for (const char* content : {"", "\xEF\xBB\xBF{}"}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        auto loaded = load_preferences(path);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message(), "Preferenze non valide");
        EXPECT_NE(loaded.error().cause(), nullptr);
    }
    // Root reads files whatever their mode, so the check makes sense only for other users. The
    // outer message differs from the one for bad content, and the system's error is kept as the
    // cause.
    if (::geteuid() != 0) {
        fs::permissions(path, fs::perms::none);
        auto loaded = load_preferences(path);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message(), "Impossibile leggere le preferenze");
        ASSERT_NE(loaded.error().cause(), nullptr);
        EXPECT_NE(loaded.error().cause()->message().find("os error"), std::string::npos);
    }
}

TEST(PreferencesFile, FailedRenameKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path path = dir.path() / "preferences.json";
    // A file cannot be renamed onto a folder, so the save fails at its last step, after the
    // temporary file was made. That file must be gone and the entry inside the folder untouched.
    fs::create_directory(path);
    std::ofstream(path / "keep") << "old";
    auto saved = save_preferences(default_preferences(), path);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), "Impossibile salvare le preferenze");
    EXPECT_EQ(read_all(path / "keep"), "old");
    EXPECT_EQ(temporary_files_in(dir.path()), 0);
}

}  // namespace
}  // namespace quillery
