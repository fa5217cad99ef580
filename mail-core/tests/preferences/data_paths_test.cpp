/*
 * Checks where the data files are placed and which existing folders may become the private data
 * folder. The path tests steer resolve_data_paths through environment variables, set by a scope
 * object that restores the earlier values, so cases do not leak into each other. Those paths are
 * only computed and need not exist. The folder test works on real entries in a scratch folder and
 * compares permission bits after each call.
 */
#include "store/data_paths.h"
#include "store/private_data_folder.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <map>
#include <optional>
#include <string>

namespace quillery {
namespace {

namespace fs = std::filesystem;

// Sets the variables of one case and puts the previous values back afterwards.
class Environment {
public:
    explicit Environment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The old text is copied before set runs, because setenv may invalidate what getenv
            // points to. An absent variable is kept as nullopt, distinct from an empty one.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    // Runs on an early return from a failed ASSERT too, so the next test still finds the old
    // environment.
    ~Environment() {
        for (const auto& [name, value] : saved_) set(name, value);
    }

private:
    // Nullopt removes the variable while an empty string leaves it set to nothing; the tests need
    // both states. The environment belongs to the whole process, so no other thread may read it
    // meanwhile.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A database path decides both the file name and the folder, whereas the folder variable implies
// mail.sqlite. A bare "mail.db" has no parent, so the folder becomes "." while the preferences
// path stays without a "./" prefix.
TEST(DataPaths, VariablesAreConsultedInOrderAndEmptyCountsAsUnset) {
    struct Case {
        std::optional<std::string> db, ostrel, dir;
        DataPaths expected;
    };
    const Case cases[] = {
        {"/a/x.db", "/b/mail.sqlite", "/c", {"/a", "/a/x.db", "/a/preferences.json"}},
        {"", "/b/mail.sqlite", "/c", {"/b", "/b/mail.sqlite", "/b/preferences.json"}},
        {std::nullopt, "", "/c/missing", {"/c/missing", "/c/missing/mail.sqlite", "/c/missing/preferences.json"}},
        {"mail.db", std::nullopt, std::nullopt, {".", "mail.db", "preferences.json"}},
        {"rel/mail.db", std::nullopt, std::nullopt, {"rel", "rel/mail.db", "rel/preferences.json"}},
    };
    for (const Case& c : cases) {
        // Built anew in each pass, so the old values are back before the next case sets its own.
        Environment env({{"QUILLERY_DB_PATH", c.db}, {"OSTREL_DB_PATH", c.ostrel}, {"QUILLERY_DATA_DIR", c.dir}});
        auto paths = resolve_data_paths();
        ASSERT_TRUE(paths);
        EXPECT_EQ(*paths, c.expected) << paths->database_path;
    }
}

TEST(DataPaths, DefaultIsQuilleryDeskInTheUsersDataFolder) {
    // These three take precedence over the default, so they must be unset or empty for it to be
    // reached.
    const std::map<std::string, std::optional<std::string>> none = {
        {"QUILLERY_DB_PATH", std::nullopt}, {"OSTREL_DB_PATH", ""}, {"QUILLERY_DATA_DIR", std::nullopt}};
    {
        // The inner scope restores the environment before the HOME case below builds its own.
        auto values = none;
        values["XDG_DATA_HOME"] = "/xdg";
        Environment env(values);
        EXPECT_EQ(resolve_data_paths()->database_path, fs::path("/xdg/Quillery-Desk/mail.sqlite"));
    }
    auto values = none;
    values["XDG_DATA_HOME"] = std::nullopt;
    values["HOME"] = "/home/someone";
    Environment env(values);
    EXPECT_EQ(*resolve_data_paths(), data_paths_in("/home/someone/.local/share/Quillery-Desk"));
}

// Only the folder of the database path counts: /data/other.db gives /data/Models, whatever the
// file is called.
TEST(DataPaths, ModelsFolderLiesInTheDataFolder) {
    Environment env({{"QUILLERY_DB_PATH", std::optional<std::string>("/data/other.db")}});
    EXPECT_EQ(models_dir(resolve_data_paths()->data_dir), fs::path("/data/Models"));
}

// A folder the user made (0755 from mkdir) becomes owner-only; one that is
// a link, a file, or another user's is refused and left as it is.
TEST(DataPaths, AnOrdinaryFolderOfTheUsersOwnIsMadePrivateAndAnythingElseRefused) {
    using Reason = RefusedDataFolder::Reason;
    testing::TempDir dir;
    const fs::path own = dir.path() / "own", link = dir.path() / "link", file = dir.path() / "file",
                   others = dir.path() / "others";
    fs::create_directory(own);
    fs::create_directory(others);
    fs::create_directory_symlink(own, link);
    std::ofstream(file) << "x";
    // Another user's folder: made so when the tests run as root.
    const bool other_owner_made = ::geteuid() == 0 && ::chown(others.c_str(), 65534, 65534) == 0;
    struct Case {
        fs::path path;
        unsigned mode;
        std::optional<Reason> refused;
    };
    // Mode 0 marks an entry whose permissions are not set or checked, here the missing folder,
    // which is accepted. The link points to a folder that would be accepted by itself, so the
    // refusal is due to the link.
    std::vector<Case> cases = {{own, 0755, std::nullopt}, {own, 0750, std::nullopt}, {own, 0700, std::nullopt},
                               {dir.path() / "missing", 0, std::nullopt}, {link, 0755, Reason::Link},
                               {file, 0644, Reason::NotAFolder}};
    // Changing an owner normally needs root, so this case runs only where chown worked.
    if (other_owner_made) cases.push_back({others, 0755, Reason::OtherOwner});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Set again in every pass, because an earlier accepted case has already turned own into
        // 0700. For the link the mode goes to its target, which the last check then compares.
        if (c.mode) fs::permissions(c.path == link ? own : c.path, static_cast<fs::perms>(c.mode));
        const auto made = make_data_folder_private(c.path);
        if (!c.refused) {
            EXPECT_TRUE(made);
            if (c.mode) {
                EXPECT_EQ(testing::mode_of(c.path), 0700u);
            }
            continue;
        }
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().reason, *c.refused);
        // Looks at the target, since mode_of does not follow links and would report the link's own
        // bits.
        EXPECT_EQ(testing::mode_of(c.path == link ? own : c.path), c.mode);
    }
}

}  // namespace
}  // namespace quillery
