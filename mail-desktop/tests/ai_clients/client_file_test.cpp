// The file rules around every edit: backups, a file changed meanwhile, links,
// size limits, the folder check, the status of an entry and where files lie.
#include "ai_clients/client_file.h"
#include "ai_clients/registration.h"
#include "client_fixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace quillery::test {
namespace {

using ::testing::HasSubstr;

class ClientFileRules : public ClientFiles {};

// The first Connect creates the file, so there is no earlier text to back up. The second names
// another database and so has to replace the file, which is when the backup appears. File and
// backup are readable by the owner alone, and so is the folder made for them.
TEST_F(ClientFileRules, SecondConnectKeepsTheFirstTextInAPrivateBackup) {
    const auto path = config(AiClient::Claude);
    ASSERT_TRUE(apply_registration(AiClient::Claude, path, server_, database_, RegistrationMode::Connect));
    EXPECT_FALSE(std::filesystem::exists(config_backup_path(path)));
    EXPECT_EQ(testing::mode_of(path), 0600u);
    EXPECT_EQ(testing::mode_of(path.parent_path()), 0700u);
    // Read between the two calls, since the second one overwrites the only other copy of this
    // text.
    const std::string first = *read(path);

    ASSERT_TRUE(apply_registration(AiClient::Claude, path, server_, home_ / "other.sqlite", RegistrationMode::Connect));
    EXPECT_EQ(read(config_backup_path(path)), first);
    EXPECT_EQ(testing::mode_of(config_backup_path(path)), 0600u);
    EXPECT_THAT(*read(path), HasSubstr("other.sqlite"));
}

TEST_F(ClientFileRules, BackupNamesKeepTheExtension) {
    // The word backup goes before the last extension. A name without one gets .config added, and a
    // leading dot does not start an extension in std::filesystem, so .codex becomes
    // .codex.backup.config.
    const std::pair<const char*, const char*> cases[] = {
        {"/c/claude_desktop_config.json", "/c/claude_desktop_config.backup.json"},
        {"/c/config.toml", "/c/config.backup.toml"},
        {"/c/config", "/c/config.backup.config"},
        {"/c/.codex", "/c/.codex.backup.config"},
    };
    for (const auto& [path, backup] : cases) EXPECT_EQ(config_backup_path(path).string(), backup) << path;
}

// write_config_with_backup is given the text the caller read earlier and must refuse when the disk
// no longer holds it, so that an edit the client makes in between is not lost.
TEST_F(ClientFileRules, AFileChangedSinceItWasReadIsNotOverwritten) {
    const auto path = config(AiClient::ChatGPT);
    struct Race {
        std::optional<std::string> on_disk, expected;
    };
    // The three ways to differ: another text, a file where none was read, and no file where one
    // was read.
    const Race races[] = {{"changed", "read"}, {"created meanwhile", std::nullopt}, {std::nullopt, "removed meanwhile"}};
    for (const Race& race : races) {
        // Clears what the previous round left. Removing a file that does not exist is not an
        // error, so the first round passes here too.
        std::filesystem::remove(path);
        if (race.on_disk) write(path, *race.on_disk);
        auto written = write_config_with_backup(path, race.expected, "new");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message(), kConfigChanged);
        // A refused write leaves the other side's version in place, or the file absent in the
        // third race, and makes no backup.
        EXPECT_EQ(read(path), race.on_disk);
        EXPECT_FALSE(std::filesystem::exists(config_backup_path(path)));
    }
}

// Goes through three refusals in turn: the link on the Claude file, then the size and the folder's
// mode on the ChatGPT file.
TEST_F(ClientFileRules, LinksOversizedFilesAndOpenFoldersAreRefused) {
    const auto path = config(AiClient::Claude);
    write(home_ / "real.json", "{}");
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(home_ / "real.json", path);
    // The link leads to a valid {}, in which Disconnect and Migrate would find nothing to do. They
    // must fail all the same, so the link is checked before the content matters.
    for (RegistrationMode mode : {RegistrationMode::Connect, RegistrationMode::Disconnect, RegistrationMode::Migrate}) {
        auto applied = apply_registration(AiClient::Claude, path, server_, database_, mode);
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error().message(), "Private path must be a regular file: " + path.string());
    }
    EXPECT_FALSE(read_registration_status(AiClient::Claude, path, server_, database_));

    const auto toml = config(AiClient::ChatGPT);
    // A single long comment is valid TOML, so only its size of just over 3 MiB can make the file
    // unreadable.
    write(toml, "# " + std::string(3 * 1024 * 1024, 'x') + "\n");
    auto big = read_registration_status(AiClient::ChatGPT, toml, server_, database_);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message(), kConfigUnreadable);

    // The client's usual 0755 folder is fine; one others may write into is not.
    std::filesystem::remove(toml);
    ::chmod(toml.parent_path().c_str(), 0755);
    EXPECT_TRUE(apply_registration(AiClient::ChatGPT, toml, server_, database_, RegistrationMode::Connect));
    ::chmod(toml.parent_path().c_str(), 0775);
    const std::string before = *read(toml);
    // Mode 0775 adds write permission for the group. The database differs from the one just
    // written, so without the refusal the file would change and the comparison below would notice.
    auto open_folder = apply_registration(AiClient::ChatGPT, toml, server_, home_ / "x.sqlite", RegistrationMode::Connect);
    ASSERT_FALSE(open_folder);
    EXPECT_THAT(open_folder.error().message(), HasSubstr("not private"));
    EXPECT_EQ(read(toml), before);
}

// The file holds an old entry that Migrate would normally convert, so leaving it as it is cannot
// be mistaken for having nothing to do.
TEST_F(ClientFileRules, WithoutAKnownServerNothingIsWritten) {
    const auto path = config(AiClient::ChatGPT);
    write(path, "[mcp_servers.ostrel]\ncommand = \"/o/ostrel-mcp\"\n");
    for (RegistrationMode mode : {RegistrationMode::Connect, RegistrationMode::Migrate}) {
        auto applied = apply_registration(AiClient::ChatGPT, path, std::nullopt, database_, mode);
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error().message(), kServerMissing);
    }
    // An installed path whose program is missing: Connect fails, the start-up migration leaves it.
    std::filesystem::remove(server_);
    EXPECT_EQ(apply_registration(AiClient::ChatGPT, path, server_, database_, RegistrationMode::Connect).error().message(),
              kServerMissing);
    // Succeeds without a change, whereas an unknown server path, passed as nullopt above, fails in
    // this mode too.
    EXPECT_TRUE(apply_registration(AiClient::ChatGPT, path, server_, database_, RegistrationMode::Migrate));
    EXPECT_EQ(read(path), "[mcp_servers.ostrel]\ncommand = \"/o/ostrel-mcp\"\n");
}

TEST_F(ClientFileRules, StatusTellsConfiguredFromCurrent) {
    struct StatusCase {
        const char* json;
        bool configured, current;
    };
    // A command that is the program's own makes an entry configured, under either name; /bin/other
    // does not. Current also needs the present name, the database in use and no disabled flag.
    // Paths are compared after tidying, so {H}/./bin//quillery-mcp equals {S}, and the old
    // variable OSTREL_DB_PATH still counts as naming the database.
    const StatusCase cases[] = {
        {"{}", false, false},
        {R"({"mcpServers":{"quillery":{"command":"{S}","env":{"QUILLERY_DB_PATH":"{D}"}}}})", true, true},
        {R"({"mcpServers":{"quillery":{"command":"{S}","disabled":true,"env":{"QUILLERY_DB_PATH":"{D}"}}}})", true, false},
        {R"({"mcpServers":{"quillery":{"command":"{S}","env":{"QUILLERY_DB_PATH":"/elsewhere.sqlite"}}}})", true, false},
        {R"({"mcpServers":{"quillery":{"command":"{S}"}}})", true, false},
        {R"({"mcpServers":{"quillery":{"command":"{H}/./bin//quillery-mcp","env":{"OSTREL_DB_PATH":"{D}"}}}})", true, true},
        {R"({"mcpServers":{"ostrel":{"command":"{S}","env":{"QUILLERY_DB_PATH":"{D}"}}}})", true, false},
        {R"({"mcpServers":{"ostrel":{"command":"/bin/other"}}})", false, false},
    };
    const auto path = config(AiClient::Claude);
    for (const StatusCase& c : cases) {
        write(path, expand(c.json));
        auto status = read_registration_status(AiClient::Claude, path, server_, database_);
        ASSERT_TRUE(status) << c.json;
        EXPECT_EQ(status->configured, c.configured) << c.json;
        EXPECT_EQ(status->current, c.current) << c.json;
    }
}

TEST(PathCompare, SeparatorsAndDriveLettersAlikeButNotTheLongPrefix) {
    // The paths need not exist, as only their text is compared. Backslashes equal slashes, doubled
    // separators and single dots drop out, and the drive letter ignores case. The rest keeps its
    // case, so q and Q differ, and a missing leading slash makes another path.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"C:\\Program Files\\Q\\quillery-mcp.exe", "c:/Program Files//Q/./quillery-mcp.exe", true},
        {"\\\\?\\C:\\Q\\quillery-mcp.exe", "C:\\Q\\quillery-mcp.exe", false},
        {"/opt/q/quillery-mcp", "/opt/Q/quillery-mcp", false},
        {"/opt/q/quillery-mcp", "opt/q/quillery-mcp", false},
    };
    for (const auto& [a, b, same] : cases) EXPECT_EQ(same_path(a, b), same) << a << " vs " << b;
}

TEST_F(ClientFileRules, FilesLieWhereTheEnvironmentSays) {
    EXPECT_EQ(config(AiClient::Claude), home_ / "config" / "Claude" / "claude_desktop_config.json");
    EXPECT_EQ(config(AiClient::ChatGPT), home_ / "codex" / "config.toml");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("CODEX_HOME", "", 1);
    // A variable set to an empty text counts as unset, so both paths fall back to folders under
    // HOME.
    EXPECT_EQ(config(AiClient::Claude), home_ / ".config" / "Claude" / "claude_desktop_config.json");
    EXPECT_EQ(config(AiClient::ChatGPT), home_ / ".codex" / "config.toml");
    ::unsetenv("HOME");
    // Asks client_config_path directly, because config() would dereference the empty optional. The
    // next test's SetUp sets HOME again.
    EXPECT_EQ(client_config_path(AiClient::Claude), std::nullopt);
    EXPECT_EQ(client_config_path(AiClient::ChatGPT), std::nullopt);
}

}  // namespace
}  // namespace quillery::test
