// Connect writes an entry that a real MCP client can start: the official SDK
// client launches the registered command from the written file and lists the
// server's tools.
#include "ai_clients/registration.h"
#include "client_fixture.h"
#include "core/json.h"

#include <QProcess>
#include <toml++/toml.h>

namespace quillery::test {
namespace {

// Compared as a JSON array, so the order counts: a tool added, removed or moved in the server
// needs the same change here.
const Json kTools = Json::array({"list_accounts", "list_messages", "search_messages", "read_message", "awaiting_reply",
                                 "get_writing_style", "create_draft", "list_tasks", "messages_to_triage", "create_task",
                                 "update_task", "list_labels", "messages_to_label", "create_label", "label_messages",
                                 "mark_triaged"});

class RegisteredServer : public ClientFiles {
protected:
    // The base SetUp has to run first, since it sets home_, the environment and a placeholder
    // server_. That script is then replaced by the real program, and the database folder, which
    // the base only names, is created for the owner alone.
    void SetUp() override {
        ClientFiles::SetUp();
        server_ = QUILLERY_MCP_PROGRAM;
        std::filesystem::create_directory(database_.parent_path());
        std::filesystem::permissions(database_.parent_path(), std::filesystem::perms::owner_all);
    }

    // Runs the Node script with the given arguments and parses what it prints. The expectations do
    // not stop the test, so parsing is told not to throw: bad output gives a discarded value,
    // which cannot equal kTools.
    Json list_tools(const QStringList& arguments) {
        QProcess node;
        QStringList all{QUILLERY_LIST_TOOLS_SCRIPT};
        all << arguments;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLERY_MCP_SDK_DIR", QUILLERY_MCP_SDK);
        node.setProcessEnvironment(environment);
        node.start(QUILLERY_NODE_PROGRAM, all);
        EXPECT_TRUE(node.waitForFinished(60000));
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
        return Json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
    }
};

TEST_F(RegisteredServer, TheSdkClientStartsTheRegisteredCommandFromBothFiles) {
    const auto claude = config(AiClient::Claude);
    ASSERT_TRUE(apply_registration(AiClient::Claude, claude, server_, database_, RegistrationMode::Connect));
    EXPECT_EQ(list_tools({"--claude-config", QString::fromStdString(claude.string())}), kTools);

    const auto codex = config(AiClient::ChatGPT);
    // Starts from a file with another server in it, so that the entry has to be found beside a
    // foreign one.
    write(codex, "# mine\n[mcp_servers.docs]\ncommand = \"docs\"\n");
    ASSERT_TRUE(apply_registration(AiClient::ChatGPT, codex, server_, database_, RegistrationMode::Connect));
    const toml::table written = toml::parse_file(codex.string());
    const toml::table& entry = *written["mcp_servers"]["quillery"].as_table();
    // The Codex file is TOML, so the test reads command and database path from it and hands them
    // to the script as one JSON entry.
    const Json handed{{"command", *entry["command"].value<std::string>()},
                      {"args", Json::array()},
                      {"env", {{"QUILLERY_DB_PATH", *entry["env"]["QUILLERY_DB_PATH"].value<std::string>()}}}};
    EXPECT_EQ(list_tools({"--entry", QString::fromStdString(handed.dump())}), kTools);
}

}  // namespace
}  // namespace quillery::test
