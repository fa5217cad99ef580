// The configuration files as the user has them, before and after each mode:
// whatever is not the program's entry comes out unchanged.
#include "ai_clients/client_file.h"
#include "ai_clients/registration.h"
#include "client_fixture.h"

#include <gmock/gmock.h>

namespace quillery::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each row is one edit of one file, and the last two fields together encode three outcomes. With a
// text in after and no error, the file is rewritten; with neither, the call succeeds and touches
// nothing; with an error and no after, the edit is refused and the file stays as it was. No row
// sets both. The ChatGPT rows hold TOML and the Claude rows JSON.
struct EditCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, which is what GoogleTest accepts.
    const char* name;
    AiClient client;
    // None means that the file does not exist, which is not the same as an empty file. The marks
    // are expanded here too: toml_entry_pointed_elsewhere_left_alone needs {H} to name a program
    // that really exists.
    std::optional<std::string> before;
    // Connect makes the entry fit the present setup, while Migrate keeps the user's choices. From
    // similar old ostrel entries, toml_legacy_entry_connected ends with {D} and enabled = true,
    // but toml_legacy_entry_migrated keeps enabled = false and /other.sqlite under the new
    // variable name. An entry already named quillery with a dead command gets only a new command
    // from Migrate: its args stay ["--flag"].
    RegistrationMode mode;
    // Compared as exact text, so comments, key order and line ends count. In TOML the keys added
    // to a CRLF file must end in CRLF as well. JSON is written anew instead: two-space indents,
    // 1.50 as 1.5, a final CRLF as a plain newline, and the servers quillery, a, b come back as b,
    // a, quillery.
    std::optional<std::string> after;  // none: the file must be unchanged
    // The short message the call must fail with; none means that the call must succeed, even when
    // it had nothing to do.
    std::optional<std::string> error;
};

// {S} is the installed server program, {D} the database in use.
const EditCase kEditCases[] = {
    {"toml_new_file", AiClient::ChatGPT, std::nullopt, RegistrationMode::Connect,
     "[mcp_servers]\n\n[mcp_servers.quillery]\ncommand = \"{S}\"\nenabled = true\nargs = []\n\n"
     "[mcp_servers.quillery.env]\nQUILLERY_DB_PATH = \"{D}\"\n",
     std::nullopt},
    {"toml_comments_and_other_servers", AiClient::ChatGPT,
     "# Codex settings\nmodel = \"o3\"  # preferred\n\n[mcp_servers.docs]\ncommand = 'docs-mcp'\n"
     "args = [\"--port\", \"1\"]  # keep\n\n# profiles below\n[profiles.fast]\nmodel = \"mini\"\n",
     RegistrationMode::Connect,
     "# Codex settings\nmodel = \"o3\"  # preferred\n\n[mcp_servers.docs]\ncommand = 'docs-mcp'\n"
     "args = [\"--port\", \"1\"]  # keep\n\n[mcp_servers.quillery]\ncommand = \"{S}\"\nenabled = true\nargs = []\n\n"
     "[mcp_servers.quillery.env]\nQUILLERY_DB_PATH = \"{D}\"\n\n# profiles below\n[profiles.fast]\nmodel = \"mini\"\n",
     std::nullopt},
    {"toml_crlf_refresh_in_place", AiClient::ChatGPT,
     "[mcp_servers.quillery]\r\ncommand = \"/old/quillery-mcp\" # moved\r\nstartup_timeout_sec = 30\r\n\r\n"
     "[mcp_servers.quillery.env]\r\nQUILLERY_DB_PATH = \"/old.sqlite\"\r\nOTHER = \"x\"\r\n",
     RegistrationMode::Connect,
     "[mcp_servers.quillery]\r\ncommand = \"{S}\" # moved\r\nstartup_timeout_sec = 30\r\nenabled = true\r\nargs = []\r\n"
     "\r\n[mcp_servers.quillery.env]\r\nQUILLERY_DB_PATH = \"{D}\"\r\nOTHER = \"x\"\r\n",
     std::nullopt},
    {"toml_no_trailing_newline", AiClient::ChatGPT,
     "[mcp_servers.quillery]\ncommand = \"/old/quillery-mcp\"\nenabled = false\nargs = [\"-v\"]\n"
     "env = { LANG = \"it\", QUILLERY_DB_PATH = \"/old\" }",
     RegistrationMode::Connect,
     "[mcp_servers.quillery]\ncommand = \"{S}\"\nenabled = true\nargs = []\n"
     "env = { LANG = \"it\", QUILLERY_DB_PATH = \"{D}\" }",
     std::nullopt},
    {"toml_new_entry_after_last_line_without_newline", AiClient::ChatGPT, "[mcp_servers.docs]\ncommand = \"d\"",
     RegistrationMode::Connect,
     "[mcp_servers.docs]\ncommand = \"d\"\n\n[mcp_servers.quillery]\ncommand = \"{S}\"\nenabled = true\nargs = []\n\n"
     "[mcp_servers.quillery.env]\nQUILLERY_DB_PATH = \"{D}\"\n",
     std::nullopt},
    {"toml_inline_servers", AiClient::ChatGPT, "mcp_servers = { docs = { command = \"docs-mcp\" } }\n",
     RegistrationMode::Connect,
     "mcp_servers = { docs = { command = \"docs-mcp\" }, quillery = { command = \"{S}\", enabled = true, args = [], "
     "env = { QUILLERY_DB_PATH = \"{D}\" } } }\n",
     std::nullopt},
    {"toml_disconnect_beside_arrays_of_tables", AiClient::ChatGPT,
     "[[profiles]]\nname = \"a\"\n\n[[profiles]]\nname = \"b\"\n\n[mcp_servers.quillery]\n"
     "command = \"/old/quillery-mcp\"\n\n[mcp_servers.quillery.env]\nQUILLERY_DB_PATH = \"/x\"\n",
     RegistrationMode::Disconnect, "[[profiles]]\nname = \"a\"\n\n[[profiles]]\nname = \"b\"\n", std::nullopt},
    {"toml_disconnect_keeps_empty_servers_table", AiClient::ChatGPT,
     "[mcp_servers]\nquillery = { command = \"/x/quillery-mcp\" } # ours\ndocs = { command = \"d\" }\n",
     RegistrationMode::Disconnect, "[mcp_servers]\ndocs = { command = \"d\" }\n", std::nullopt},
    {"toml_legacy_entry_migrated", AiClient::ChatGPT,
     "[mcp_servers.ostrel]\ncommand = 'C:\\Old\\ostrel-mcp.exe'\nenabled = false\nargs = [\"--x\"]\n\n"
     "[mcp_servers.ostrel.env]\nOSTREL_DB_PATH = \"/other.sqlite\"\nLANG = \"it\"\n",
     RegistrationMode::Migrate,
     "[mcp_servers.quillery]\ncommand = \"{S}\"\nenabled = false\nargs = []\n\n[mcp_servers.quillery.env]\n"
     "LANG = \"it\"\nQUILLERY_DB_PATH = \"/other.sqlite\"\n",
     std::nullopt},
    {"toml_legacy_entry_connected", AiClient::ChatGPT,
     "mcp_servers = { ostrel = { command = \"/o/ostrel-mcp\", env = { OSTREL_DB_PATH = \"/other\" } } }\n",
     RegistrationMode::Connect,
     "mcp_servers = { quillery = { command = \"{S}\", env = { QUILLERY_DB_PATH = \"{D}\" }, enabled = true, "
     "args = [] } }\n",
     std::nullopt},
    {"toml_dead_command_repointed_at_start", AiClient::ChatGPT,
     "[mcp_servers.quillery]\ncommand = \"/gone/quillery-mcp\"\nargs = [\"--flag\"]\n\n[mcp_servers.quillery.env]\n"
     "QUILLERY_DB_PATH = \"/keep.sqlite\"\n",
     RegistrationMode::Migrate,
     "[mcp_servers.quillery]\ncommand = \"{S}\"\nargs = [\"--flag\"]\n\n[mcp_servers.quillery.env]\n"
     "QUILLERY_DB_PATH = \"/keep.sqlite\"\n",
     std::nullopt},
    {"toml_entry_pointed_elsewhere_left_alone", AiClient::ChatGPT,
     "[mcp_servers.quillery]\ncommand = \"{H}/other/quillery-mcp\"\n", RegistrationMode::Migrate, std::nullopt,
     std::nullopt},
    {"toml_foreign_legacy_entry_left_alone", AiClient::ChatGPT,
     "[mcp_servers.ostrel]\ncommand = \"other-tool\"\n", RegistrationMode::Migrate, std::nullopt, std::nullopt},
    {"toml_dotted_entry_refreshed_in_place", AiClient::ChatGPT,
     "[mcp_servers]\ndocs.command = \"docs-mcp\"\nquillery.command = \"/old/quillery-mcp\"  # ours\n"
     "quillery.startup_timeout_sec = 30\nquillery.env.QUILLERY_DB_PATH = \"/old.sqlite\"\nquillery.env.OTHER = \"x\"\n\n"
     "[profiles.fast]\nmodel = \"mini\"\n",
     RegistrationMode::Connect,
     "[mcp_servers]\ndocs.command = \"docs-mcp\"\nquillery.command = \"{S}\"  # ours\n"
     "quillery.startup_timeout_sec = 30\nquillery.env.QUILLERY_DB_PATH = \"{D}\"\nquillery.env.OTHER = \"x\"\n"
     "quillery.enabled = true\nquillery.args = []\n\n[profiles.fast]\nmodel = \"mini\"\n",
     std::nullopt},
    {"toml_dotted_at_the_root_gains_its_env", AiClient::ChatGPT,
     "mcp_servers.quillery.command = \"/old/quillery-mcp\"\nmcp_servers.quillery.args = [\"-v\"]\n\n[other]\nx = 1\n",
     RegistrationMode::Connect,
     "mcp_servers.quillery.command = \"{S}\"\nmcp_servers.quillery.args = []\nmcp_servers.quillery.enabled = true\n"
     "mcp_servers.quillery.env.QUILLERY_DB_PATH = \"{D}\"\n\n[other]\nx = 1\n",
     std::nullopt},
    {"toml_dotted_env_under_a_header_entry", AiClient::ChatGPT,
     "[mcp_servers.quillery]\ncommand = \"/old/quillery-mcp\"\nenv.QUILLERY_DB_PATH = \"/old\"\n",
     RegistrationMode::Connect,
     "[mcp_servers.quillery]\ncommand = \"{S}\"\nenv.QUILLERY_DB_PATH = \"{D}\"\nenabled = true\nargs = []\n",
     std::nullopt},
    {"toml_dotted_legacy_entry_migrated", AiClient::ChatGPT,
     "[mcp_servers]\nostrel.command = 'C:\\Old\\ostrel-mcp.exe'\nostrel.enabled = false\n"
     "\"ostrel\" . env.OSTREL_DB_PATH = \"/other.sqlite\"\n",
     RegistrationMode::Migrate,
     "[mcp_servers]\nquillery.command = \"{S}\"\nquillery.enabled = false\nquillery.args = []\n"
     "quillery . env.QUILLERY_DB_PATH = \"/other.sqlite\"\n",
     std::nullopt},
    {"toml_dotted_disconnect", AiClient::ChatGPT,
     "[mcp_servers]\ndocs.command = \"d\"\nquillery.command = \"/x/quillery-mcp\"\n"
     "quillery.env.QUILLERY_DB_PATH = \"/x\"  # ours\n[mcp_servers.quillery.extra]\nk = 1\n",
     RegistrationMode::Disconnect, "[mcp_servers]\ndocs.command = \"d\"\n", std::nullopt},
    {"toml_dotted_sibling_in_inline_servers", AiClient::ChatGPT, "mcp_servers = { docs.command = \"d\" }\n",
     RegistrationMode::Connect,
     "mcp_servers = { docs = { command = \"d\" }, quillery = { command = \"{S}\", enabled = true, args = [], "
     "env = { QUILLERY_DB_PATH = \"{D}\" } } }\n",
     std::nullopt},
    {"toml_dotted_entry_in_inline_servers", AiClient::ChatGPT,
     "mcp_servers = { quillery.command = \"/x/quillery-mcp\", quillery.env.LANG = \"it\", docs = { command = \"d\" } }\n",
     RegistrationMode::Connect,
     "mcp_servers = { quillery = { command = \"{S}\", env = { LANG = \"it\", QUILLERY_DB_PATH = \"{D}\" }, "
     "enabled = true, args = [] }, docs = { command = \"d\" } }\n",
     std::nullopt},
    {"toml_malformed", AiClient::ChatGPT, "token = \"sk-SECRET\"\n[mcp_servers\n", RegistrationMode::Connect,
     std::nullopt, kConfigUnreadable},
    {"toml_name_taken", AiClient::ChatGPT, "[mcp_servers.quillery]\ncommand = \"npx\"\n", RegistrationMode::Migrate,
     std::nullopt, kNameTaken},
    {"toml_servers_not_a_table", AiClient::ChatGPT, "mcp_servers = [1]\n", RegistrationMode::Disconnect, std::nullopt,
     kConfigUnreadable},
    {"json_new_file", AiClient::Claude, std::nullopt, RegistrationMode::Connect,
     "{\n  \"mcpServers\": {\n    \"quillery\": {\n      \"command\": \"{S}\",\n      \"args\": [],\n"
     "      \"disabled\": false,\n      \"env\": {\n        \"QUILLERY_DB_PATH\": \"{D}\"\n      }\n    }\n  }\n}\n",
     std::nullopt},
    {"json_other_servers_keep_their_keys", AiClient::Claude,
     "{\"theme\":\"dark\",\"mcpServers\":{\"quillery\":{\"command\":\"/old/quillery-mcp\",\"timeout\":5},"
     "\"a\":{\"command\":\"a\"},\"b\":{\"command\":\"b\",\"env\":{\"K\":1.50}}}}",
     RegistrationMode::Connect,
     "{\n  \"theme\": \"dark\",\n  \"mcpServers\": {\n    \"b\": {\n      \"command\": \"b\",\n      \"env\": {\n"
     "        \"K\": 1.5\n      }\n    },\n    \"a\": {\n      \"command\": \"a\"\n    },\n    \"quillery\": {\n"
     "      \"command\": \"{S}\",\n      \"timeout\": 5,\n      \"args\": [],\n      \"disabled\": false,\n"
     "      \"env\": {\n        \"QUILLERY_DB_PATH\": \"{D}\"\n      }\n    }\n  }\n}\n",
     std::nullopt},
    {"json_disconnect_removes_only_ours", AiClient::Claude,
     "{\"mcpServers\":{\"a\":{\"command\":\"a\"},\"quillery\":{\"command\":\"/x/quillery-mcp\"}}}\r\n",
     RegistrationMode::Disconnect, "{\n  \"mcpServers\": {\n    \"a\": {\n      \"command\": \"a\"\n    }\n  }\n}\n",
     std::nullopt},
    {"json_legacy_entry_migrated", AiClient::Claude,
     "{\"mcpServers\":{\"ostrel\":{\"command\":\"C:\\\\Old\\\\ostrel-mcp.exe\",\"disabled\":true,"
     "\"env\":{\"OSTREL_DB_PATH\":\"/other.sqlite\",\"LANG\":\"it\"}}}}",
     RegistrationMode::Migrate,
     "{\n  \"mcpServers\": {\n    \"quillery\": {\n      \"command\": \"{S}\",\n      \"disabled\": true,\n"
     "      \"env\": {\n        \"LANG\": \"it\",\n        \"QUILLERY_DB_PATH\": \"/other.sqlite\"\n      },\n"
     "      \"args\": []\n    }\n  }\n}\n",
     std::nullopt},
    {"json_root_is_an_array", AiClient::Claude, "[]", RegistrationMode::Disconnect, std::nullopt, kConfigUnreadable},
    {"json_malformed", AiClient::Claude, "{\"token\":\"sk-SECRET\",", RegistrationMode::Connect, std::nullopt,
     kConfigUnreadable},
    {"json_trailing_text", AiClient::Claude, "{} x", RegistrationMode::Connect, std::nullopt, kConfigUnreadable},
    {"json_name_taken", AiClient::Claude, "{\"mcpServers\":{\"quillery\":{\"command\":\"node\"}}}",
     RegistrationMode::Connect, std::nullopt, kNameTaken},
    {"json_disconnect_without_entry", AiClient::Claude, "{\"mcpServers\":{}}", RegistrationMode::Disconnect,
     std::nullopt, std::nullopt},
};

// ClientFiles is a plain test fixture without a parameter, so WithParamInterface is what supplies
// GetParam. GoogleTest builds a new fixture for each row, with its own TempDir, so a file or
// backup left by one row is not seen by the next.
class ClientFileEdit : public ClientFiles, public ::testing::WithParamInterface<EditCase> {};

// Takes one row through the edit, then checks the result, the file, the entry as it reads back and
// the backup, in that order. The marks are expanded on both sides of the comparison because the
// server and database paths are known only once SetUp has made the scratch home.
TEST_P(ClientFileEdit, WritesOnlyTheProgramsEntry) {
    const EditCase& c = GetParam();
    // The path follows the environment variables that SetUp points into the scratch home. config()
    // dereferences an optional, so it needs them to be set.
    const auto path = config(c.client);
    // write() also creates the folder. The rows without a text skip it, so there the edit has to
    // create both the folder and the file.
    if (c.before) write(path, expand(*c.before));
    // Another server installed on purpose elsewhere, and an old one that is gone.
    write(home_ / "other" / "quillery-mcp", "");

    // What exists on disk decides what Migrate does: /gone/quillery-mcp is absent and is repointed
    // to {S}, while {H}/other/quillery-mcp has just been created and keeps its entry. The
    // command's name matters as well: npx under the name quillery is refused with kNameTaken, but
    // other-tool under the old name ostrel is left alone without an error. server_ itself was
    // created by SetUp, as Connect fails when the program is missing.
    auto applied = apply_registration(c.client, path, server_, database_, c.mode);

    if (c.error) {
        // An assertion rather than an expectation, because error() is read next and has a meaning
        // only on a failed result.
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error().message(), c.error);
        // Both malformed rows hold this token ahead of the place where parsing breaks, so an error
        // that quoted the user's text would show it. The full text is searched, not just the short
        // message, because underlying causes are added there. In the other error rows the token
        // does not occur and the check holds trivially.
        EXPECT_THAT(applied.error().full(), Not(HasSubstr("sk-SECRET")));
    } else {
        ASSERT_TRUE(applied) << applied.error().full();
    }
    // Expanded in the same way as the text written above, so that a row with {H} is compared with
    // what really went to disk. A file that was absent stays none.
    const std::optional<std::string> before = c.before ? std::optional(expand(*c.before)) : std::nullopt;
    // One comparison covers success, refusal and nothing to do, since without an after the old
    // text is expected. That rules out reformatting too: json_disconnect_without_entry must leave
    // {"mcpServers":{}} on its single line, although a rewritten JSON file would be indented.
    EXPECT_EQ(read(path), c.after ? std::optional(expand(*c.after)) : before);
    // What was written reads back as the entry that mode meant.
    if (c.after && c.mode != RegistrationMode::Migrate) {
        // Migrate is left out because a migrated entry may rightly not be current:
        // toml_legacy_entry_migrated stays disabled and keeps another database. Rows without an
        // after are left out because nothing was written, and some of their files cannot be parsed
        // at all.
        auto status = read_registration_status(c.client, path, server_, database_);
        ASSERT_TRUE(status) << status.error().full();
        // Connect must leave an entry that is recognised as the program's own, and Disconnect
        // none, neither under the present name nor under the old one.
        EXPECT_EQ(status->configured, c.mode == RegistrationMode::Connect);
        // Current asks for more than configured: this server, this database and an enabled entry.
        // toml_no_trailing_newline starts with enabled = false and the path /old, so Connect has
        // to correct both for this to hold.
        EXPECT_EQ(status->current, c.mode == RegistrationMode::Connect);
    }
    // A backup is kept exactly when an existing file was replaced.
    EXPECT_EQ(read(config_backup_path(path)), c.after && c.before ? before : std::nullopt);
}

// The function names each instance after its row instead of its index, so that one case can be run
// alone with a filter such as *toml_crlf_refresh_in_place.
INSTANTIATE_TEST_SUITE_P(Cases, ClientFileEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace quillery::test
