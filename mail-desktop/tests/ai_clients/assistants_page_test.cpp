// The "Claude e ChatGPT" page by element id, driven through its jobs on real
// configuration files, in demo mode and outside it.
#include "ai_clients/ai_client_jobs.h"
#include "ai_clients/client_file.h"
#include "app/mail_app_options.h"
#include "settings/settings_state.h"
#include "settings_fixture.h"
#include "temp_dir.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <fstream>

namespace quillery::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The advanced section sits below the fold.
void open_advanced(SettingsWindow& w) {
    // The offset is far larger than the page needs, to reach its end. A frame follows so the click
    // finds the section where it now lies, and another so that its opened content can be read.
    w.window.scroll("settings-content", QPointF(0, -100000));
    w.window.draw();
    w.window.click("assistants-advanced");
    w.window.draw();
}

// The clients' files in a scratch folder, and an installed server program.
struct ClientHome {
    // Points both clients' configuration folders into the scratch folder, so it must be built
    // before anything looks up those files. The paths below are already set when this body runs.
    ClientHome() {
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        ::setenv("CODEX_HOME", (dir.path() / "codex").c_str(), 1);
        std::filesystem::create_directories(dir.path() / "bin");
        std::ofstream(server) << "#!/bin/sh\n";
    }
    // Creates the parent folders first, since a stream cannot open a file in a folder that doesn't
    // exist. Binary mode keeps the text byte for byte.
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Must stay the first member: the paths below are built from it in order of declaration.
    testing::TempDir dir;
    std::filesystem::path server = dir.path() / "bin" / "quillery-mcp";
    std::filesystem::path claude = dir.path() / "config" / "Claude" / "claude_desktop_config.json";
    std::filesystem::path codex = dir.path() / "codex" / "config.toml";
};

TEST(AssistantsPage, DemoShowsClaudeLinkedAndNoJobStarts) {
    for (const bool dark : {false, true}) {
        SettingsWindow w(SettingsPage::Assistants, true, dark);
        w.harness.settle();
        w.refresh();
        const std::string claude = w.text_of("connector-row-claude");
        EXPECT_TRUE(contains(claude, "Collegato")) << claude;
        EXPECT_TRUE(w.exists("connector-unlink-claude"));
        EXPECT_FALSE(w.exists("connector-link-claude"));
        EXPECT_TRUE(contains(w.text_of("connector-row-chatgpt"), "Non collegato"));
        EXPECT_TRUE(w.exists("connector-download-chatgpt"));
        EXPECT_TRUE(contains(w.text_of("settings-content"), "Nella demo i collegamenti alle app sono disabilitati."));
        // Other work may already be queued, so the count is compared before and after each click
        // instead of with zero.
        for (const char* id : {"connector-refresh", "connector-unlink-claude", "connector-link-chatgpt"}) {
            const std::size_t before = w.harness.manual.pending_work();
            w.window.click(id);
            EXPECT_FALSE(w.app().settings.ai_clients.busy) << id;
            EXPECT_EQ(w.harness.manual.pending_work(), before) << id;
        }
        EXPECT_FALSE(w.exists("mcp-codex"));
        EXPECT_TRUE(w.exists("access-15"));
        open_advanced(w);
        const std::string advanced = w.text_of("assistants-advanced-card");
        EXPECT_TRUE(contains(advanced, "claude mcp add --scope user quillery -- '/opt/Quillery/quillery-mcp'")) << advanced;
        EXPECT_TRUE(contains(advanced, "codex mcp add quillery -- '/opt/Quillery/quillery-mcp'"));
        // Fixes the tools by name and order, so adding, renaming or moving one has to be reflected
        // here.
        EXPECT_TRUE(contains(advanced, "list_accounts|list_messages|search_messages|read_message|awaiting_reply|"
                                       "get_writing_style|create_draft|list_tasks|messages_to_triage|create_task|"
                                       "update_task|list_labels|messages_to_label|create_label|label_messages|"
                                       "mark_triaged"))
            << advanced;
        w.keep_png(dark ? "settings-assistants-demo-dark" : "settings-assistants-demo");
    }
}

TEST(AssistantsPage, PermissionSwitchesAndVisibleMailboxesChangeThePolicy) {
    SettingsWindow w(SettingsPage::Assistants);
    w.harness.settle();
    w.refresh();
    // With at least two mailboxes, hiding one still leaves another visible.
    ASSERT_GT(w.app().accounts.size(), 1u);
    // A copy of the policy lets the switches be checked as flipped, whatever their starting
    // values.
    const AgentAccessPolicy before = w.app().agent_policy;
    w.window.click("agent-allow-drafts");
    w.window.click("agent-allow-tasks");
    EXPECT_EQ(w.app().agent_policy.allowDrafts, !before.allowDrafts);
    EXPECT_EQ(w.app().agent_policy.allowTasks, !before.allowTasks);
    const std::string first = w.app().accounts.front().id;
    w.refresh();
    w.window.click("agent-account-" + first);
    const auto& visible = w.app().agent_policy.allowedAccountIds;
    // Hiding one mailbox must leave an explicit set of the others: with two accounts it holds one
    // id. Without a value, every mailbox would be visible.
    ASSERT_TRUE(visible);
    EXPECT_FALSE(visible->contains(first));
    EXPECT_EQ(visible->size(), w.app().accounts.size() - 1);
}

TEST(AssistantsPage, LinkAndUnlinkGoThroughTheFilesAndReportBack) {
    ClientHome home;
    // The entry for quillery points to another program path, which the check reports as "Da
    // aggiornare". The "docs" entry belongs to someone else and must survive both linking and
    // unlinking.
    home.write(home.claude, R"({"mcpServers":{"docs":{"command":"docs"},"quillery":{"command":"/old/quillery-mcp"}}})");
    // The table header is never closed, so the file cannot be parsed. The token in front of it
    // shows whether the error text gives away any of the file's content.
    home.write(home.codex, "token = \"sk-SECRET\"\n[mcp_servers\n");
    // Opens on another page so that server_path can be set before the Assistants page starts its
    // first check.
    SettingsWindow w(SettingsPage::General, false);
    w.harness.settle();
    w.app().settings.ai_clients.server_path = home.server;
    w.show(SettingsPage::Assistants);

    // First drawing: the check is in flight and nothing can be clicked yet.
    EXPECT_TRUE(contains(w.text_of("connector-row-claude"), "Controllo…"));
    EXPECT_TRUE(contains(w.text_of("connector-row-chatgpt"), "Controllo…"));
    w.window.click("connector-link-claude");
    // Until the check has ended, the page must not claim that the server is missing.
    EXPECT_THAT(w.text_of("settings-content"), Not(HasSubstr("Server MCP non trovato")));
    w.harness.manual.run_all();
    w.refresh();
    EXPECT_TRUE(contains(w.text_of("connector-row-claude"), "Da aggiornare"));
    const std::string codex = w.text_of("connector-row-chatgpt");
    EXPECT_TRUE(contains(codex, "Da controllare|"));
    EXPECT_TRUE(contains(w.text_of("connector-detail-chatgpt"), kConfigUnreadable));
    EXPECT_THAT(codex, Not(HasSubstr("sk-SECRET")));
    w.window.click("connector-link-chatgpt");
    EXPECT_FALSE(w.app().settings.ai_clients.busy) << "a client in error cannot be linked";

    w.window.click("connector-link-claude");
    EXPECT_TRUE(w.app().settings.ai_clients.busy);
    // The link job is still queued, so this click must be dropped: one pending job, not two.
    w.window.click("connector-refresh");
    EXPECT_EQ(w.harness.manual.pending_work(), 1u) << "one job at a time";
    w.harness.manual.run_all();
    w.refresh();
    EXPECT_TRUE(contains(w.text_of("connector-row-claude"), "Collegato"));
    EXPECT_EQ(w.text_of("connector-note-claude"), "Fatto. Chiudi e riapri Claude per iniziare.");
    EXPECT_FALSE(w.exists("connector-link-claude"));
    w.keep_png("settings-assistants-linked");

    w.window.click("connector-unlink-claude");
    w.harness.manual.run_all();
    w.refresh();
    EXPECT_TRUE(contains(w.text_of("connector-row-claude"), "Non collegato"));
    EXPECT_EQ(w.text_of("connector-note-claude"), "Scollegato. Riapri Claude per completare.");
    // Reads the file from disk to see what unlinking really left: the other server stays and the
    // name quillery is gone from the whole text, its path included.
    std::ifstream in(home.claude);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(left, HasSubstr("\"docs\""));
    EXPECT_THAT(left, Not(HasSubstr("quillery")));

    // The server program gone: the warning shows and nothing can be linked.
    std::filesystem::remove(home.server);
    // Removing the program changes nothing on the page by itself; a new check has to find it
    // missing.
    w.window.click("connector-refresh");
    w.harness.manual.run_all();
    open_advanced(w);
    EXPECT_TRUE(contains(w.text_of("settings-content"), "Server MCP non trovato nell'app: reinstalla Quillery."));
    EXPECT_TRUE(contains(w.text_of("assistants-advanced-card"), "Server MCP non trovato nell'app"));
    w.window.click("connector-link-claude");
    EXPECT_FALSE(w.app().settings.ai_clients.busy);
    w.keep_png("settings-assistants-server-missing");
}

TEST(AssistantsPage, JobsThatEndWithoutAResultMarkTheClients) {
    SettingsWindow w(SettingsPage::General, false);
    AppParts& app = w.app();
    // The finish functions are called directly with no result, as when a job fails, so the busy
    // mark that a real start would leave is set by hand.
    app.settings.ai_clients.busy = true;
    finish_connection_check(app.settings.ai_clients, app, std::nullopt);
    EXPECT_TRUE(app.settings.ai_clients.check_done);
    EXPECT_FALSE(app.settings.ai_clients.busy);
    for (const AiClientStatus& status : app.settings.ai_clients.client_status)
        EXPECT_EQ(status.detail, "Impossibile leggere le impostazioni. Riprova.");

    // Clears the errors of the first part, then marks only ChatGPT as configured. The failed link
    // must put its message on that client alone, keep configured as it was and record no last
    // action.
    app.settings.ai_clients.client_status = {};
    app.settings.ai_clients.client_status[1].configured = true;
    finish_client_link(app.settings.ai_clients, app, std::nullopt, AiClient::ChatGPT, true);
    EXPECT_EQ(app.settings.ai_clients.client_status[1].detail, "Impossibile aggiornare il collegamento. Riprova.");
    EXPECT_TRUE(app.settings.ai_clients.client_status[1].configured);
    EXPECT_EQ(app.settings.ai_clients.client_status[0].detail, std::nullopt);
    EXPECT_FALSE(app.settings.ai_clients.last_action);
}

TEST(AssistantsPage, TheAccessLogIsReadOncePerRevisionWithTheAgentsNameIsolated) {
    SettingsWindow w(SettingsPage::General, false);
    w.harness.settle();
    const auto at = std::chrono::floor<std::chrono::seconds>(utc_now());
    // The agent's name starts with a right-to-left override, which must not reach the page.
    ASSERT_TRUE(w.harness.store->append_agent_audit({std::nullopt, "list_messages", "\u202Eevil: completato", true, at}));
    w.show(SettingsPage::Assistants);
    // The log is read by a job, so the page shows it as empty until the queue has run, even though
    // the entry is already stored.
    EXPECT_TRUE(contains(w.text_of("settings-content"), "Nessuna richiesta finora"));
    w.harness.manual.run_all();
    w.refresh();
    // The name the client gave itself stays apart from the text around it, without its override mark.
    EXPECT_TRUE(contains(w.text_of("settings-content"), "OK|list_messages|\u2068evil\u2069: completato|"));

    // Stored without touching data_revision, so a refresh alone queues no read; raising the
    // revision below is what brings the second entry in.
    ASSERT_TRUE(w.harness.store->append_agent_audit({std::nullopt, "read_message", "x: negato o errore", false, at}));
    w.refresh();
    EXPECT_EQ(w.harness.manual.pending_work(), 0u) << "the same revision reads nothing";
    ++w.app().data_revision;
    w.refresh();
    w.harness.manual.run_all();
    w.refresh();
    EXPECT_TRUE(contains(w.text_of("settings-content"), "Negato|read_message|\u2068x\u2069: negato o errore"));
}

TEST(AssistantsPage, StartUpMigratesOutsideDemoOnly) {
    for (const bool demo : {true, false}) {
        std::vector<std::string> threads;
        ViewHarness h(demo, std::nullopt, [&threads](MailAppOptions& options) {
            // Takes the place of the thread starter: it notes the name and drops the function, so
            // the migration is seen to start but never runs here.
            options.executor.thread = [&threads](const std::string& name, std::function<void()>) {
                threads.push_back(name);
            };
        });
        EXPECT_EQ(std::count(threads.begin(), threads.end(), "quillery-mcp-entries"), demo ? 0 : 1);
    }
}

TEST(AssistantsPage, StartUpMigrationReportsEachFailureOnOneLine) {
    ClientHome home;
    // This entry is to be moved to the quillery key, with its environment variable renamed and the
    // value "/x" kept, not replaced by the database path passed to the call.
    home.write(home.claude, R"({"mcpServers":{"ostrel":{"command":"/o/ostrel-mcp","env":{"OSTREL_DB_PATH":"/x"}}}})");
    // The quillery name is taken here by an entry that runs another command, so this client must
    // be refused.
    home.write(home.codex, "[mcp_servers.quillery]\ncommand = \"npx\"\n");
    std::ostringstream log;
    migrate_legacy_registrations(home.server, home.dir.path() / "mail.sqlite", log);
    // The whole log is compared: one line for the refused client and nothing for the one that
    // succeeded. A failure on one file doesn't stop the other.
    EXPECT_EQ(log.str(),
              "[quillery] ChatGPT MCP entry not migrated: Il nome quillery è già usato da un altro server. Rinominalo "
              "nelle impostazioni dell'app e riprova.\n");
    std::ifstream in(home.claude);
    const std::string migrated((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(migrated, HasSubstr("\"quillery\""));
    EXPECT_THAT(migrated, HasSubstr("\"QUILLERY_DB_PATH\": \"/x\""));
}

}  // namespace
}  // namespace quillery::test
