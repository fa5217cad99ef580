// The policy as the desktop writes it and the server program obeys it: the
// setters save into a mail database, `quillery-mcp` is run on that database
// as a child, and its answers and audit rows come back to the Agents page.
#include "agents/agent_policy_setters.h"
#include "agents/agents_state.h"
#include "agents_fixture.h"
#include "app/mail_app_options.h"
#include "core/json.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Compared whole in the 23:59 test and as a part of the answer in the case table, so it has to
// match the server's wording to the letter.
const std::string kClosed = "Errore: L'accesso degli agenti è disattivato o scaduto. Attivalo in Quillery › Agenti.";

struct ToolAnswer {
    std::string text;
    bool error = true;
};

// A file that cannot be opened gives an empty string, so a child that wrote no output shows up as
// a wrong answer count in run_server.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs the server on the database with one tool call per entry, after an
// initialize that names the client, and gives the tool answers in order.
std::vector<ToolAnswer> run_server(const std::filesystem::path& db, const std::string& client,
                                   const std::vector<std::pair<std::string, Json>>& calls) {
    // The requests, answers and error output go beside the database; each run replaces those of
    // the run before.
    const std::filesystem::path dir = db.parent_path();
    // Id 0 belongs to initialize and the tool calls count from 1, which lets the loop over the
    // replies skip this one by its id.
    Json init{{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"},
              {"params", {{"protocolVersion", "2025-06-18"}, {"clientInfo", {{"name", client}}}}}};
    std::string input = init.dump() + "\n";
    for (std::size_t i = 0; i < calls.size(); ++i) {
        Json call{{"jsonrpc", "2.0"}, {"id", i + 1}, {"method", "tools/call"},
                  {"params", {{"name", calls[i].first}, {"arguments", calls[i].second}}}};
        input += call.dump() + "\n";
    }
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(dir / "in", std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a finished file as input the child meets the end of input after the last call. Output
    // goes to files rather than pipes, so the child cannot block on a full pipe while waitpid
    // waits for it.
    posix_spawn_file_actions_addopen(&actions, 0, (dir / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child gets only these variables, not the test's whole environment. TZ is passed on when
    // set, so both programs work in the same local zone.
    std::vector<std::string> env_strings{"QUILLERY_DB_PATH=" + db.string(), "HOME=" + dir.string()};
    if (const char* tz = std::getenv("TZ")) env_strings.push_back(std::string("TZ=") + tz);
    std::vector<char*> env;
    // The array holds pointers into env_strings, so every string must be added before this loop: a
    // later push_back could move them. The strings must also outlive the spawn call.
    for (auto& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = QUILLERY_MCP_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    waitpid(pid, &status, 0);
    // An exit with any code passes; an end by signal does not. If waitpid itself fails, status
    // stays -1, which does not count as an exit either.
    EXPECT_TRUE(WIFEXITED(status)) << slurp(dir / "err");
    std::vector<ToolAnswer> answers;
    std::istringstream lines(slurp(dir / "out"));
    for (std::string line; std::getline(lines, line);) {
        const Json reply = Json::parse(line);
        if (reply["id"] == 0) continue;
        const Json& result = reply["result"];
        // Answers are matched to calls by position, in the order the server wrote them, not by id.
        answers.push_back({result["content"][0]["text"].get<std::string>(), result["isError"].get<bool>()});
    }
    EXPECT_EQ(answers.size(), calls.size()) << slurp(dir / "err");
    return answers;
}

// A desktop app and the server program working on one database file: apply saves through the app,
// ask then starts the server on the same file. Members are built in the order they are declared,
// so the folder exists before the store opens a file in it, and the store before the window takes
// it.
struct DesktopOnFile {
    // `behind`: how far the desktop's clock runs behind the server's.
    explicit DesktopOnFile(std::chrono::minutes behind = 0min)
        : store(make_store(folder)), window(store, false, false, [behind](MailAppOptions& o) {
              // Only the desktop's clock is moved; the server reads the real one. With a 15 minute
              // grant, 14 minutes behind gives an end one minute ahead of the server, and 16
              // minutes behind gives one a minute ago.
              o.executor.utc_now = [behind] { return utc_now() - behind; };
          }) {}
    // Static, because it runs while the members are still being built.
    static MailArchive make_store(const TempFolder& folder) {
        MailArchive made = open_store(folder.path() / "mail.sqlite").value();
        EXPECT_TRUE(made.upsert_account(sample_account("a", 0)));
        EXPECT_TRUE(made.upsert_account(sample_account("b", 1)));
        return made;
    }
    // Settling finishes the save before the next setter, which would be dropped while
    // policy_saving is set. A failed ASSERT here leaves only this helper, not the calling test.
    void apply(const std::function<void(AppParts&)>& setter) {
        setter(window.app());
        window.harness.settle();
        ASSERT_FALSE(window.app().agents.policy_saving);
    }
    std::vector<ToolAnswer> ask(const std::vector<std::pair<std::string, Json>>& calls, const std::string& client = "claude") {
        return run_server(folder.path() / "mail.sqlite", client, calls);
    }
    TempFolder folder;
    MailArchive store;
    AgentsWindow window;
};

TEST(AgentPolicyEndToEnd, TheServerObeysWhatTheSettersSaved) {
    using Setter = std::function<void(AppParts&)>;
    const Setter always = [](AppParts& a) { grant_agent_access_always(a.agents, a); };
    const std::pair<std::string, Json> accounts{"list_accounts", Json::object()};
    const std::pair<std::string, Json> draft{
        "create_draft", {{"account_id", "a"}, {"to", "luca@esempio.it"}, {"subject", "Ciao"}, {"body", "Testo"}}};
    const std::pair<std::string, Json> task{"create_task", {{"title", "Richiamare Luca"}}};
    const std::pair<std::string, Json> label{"create_label", {{"name", "Clienti"}}};
    // One setter sequence and one tool call. The answer must hold each text in present and none in
    // absent, and refused is compared with the server's error flag.
    struct Case {
        const char* name;
        std::chrono::minutes behind;
        std::vector<Setter> setters;
        std::pair<std::string, Json> call;
        bool refused;
        std::vector<std::string> present, absent;
    };
    // The first case saves nothing, so the server's own default must be closed. Hiding both
    // mailboxes leaves an empty list that means none, not all: the call succeeds and answers with
    // an empty array. Hidden mailboxes are left out of an answer, while a permission that is off
    // makes the call an error.
    const std::vector<Case> cases{
        {"untouched default", 0min, {}, accounts, true, {kClosed}, {}},
        {"15 minutes", 0min, {[](AppParts& a) { grant_agent_access_for(a.agents, a, 15); }}, accounts, false,
         {"a@esempio.it", "b@esempio.it"}, {}},
        {"15 minutes, 14 gone", 14min, {[](AppParts& a) { grant_agent_access_for(a.agents, a, 15); }}, accounts, false,
         {"a@esempio.it"}, {}},
        {"15 minutes, 16 gone", 16min, {[](AppParts& a) { grant_agent_access_for(a.agents, a, 15); }}, accounts, true, {kClosed}, {}},
        {"revoked", 0min, {always, [](AppParts& a) { revoke_agent_access(a.agents, a); }}, accounts, true, {kClosed}, {}},
        {"one mailbox hidden", 0min, {always, [](AppParts& a) { toggle_agent_account(a.agents, a, "b"); }}, accounts, false,
         {"a@esempio.it"}, {"b@esempio.it"}},
        {"both hidden", 0min,
         {always, [](AppParts& a) { toggle_agent_account(a.agents, a, "a"); }, [](AppParts& a) { toggle_agent_account(a.agents, a, "b"); }},
         accounts, false, {"[]"}, {"@esempio.it"}},
        {"drafts off", 0min, {always, [](AppParts& a) { set_agent_allow_drafts(a.agents, a, false); }}, draft, true,
         {"Le bozze degli agenti sono disattivate"}, {}},
        {"drafts on", 0min, {always}, draft, false, {}, {}},
        {"tasks off", 0min, {always, [](AppParts& a) { set_agent_allow_tasks(a.agents, a, false); }}, task, true,
         {"L'utente non consente agli agenti di gestire i to-do"}, {}},
        {"labels off", 0min, {always, [](AppParts& a) { set_agent_allow_labels(a.agents, a, false); }}, label, true,
         {"L'utente non consente agli agenti di gestire le etichette"}, {}},
        {"labels on", 0min, {always}, label, false, {"Clienti"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and database for each case, so no policy carries over from the one before.
        DesktopOnFile desktop(c.behind);
        for (const Setter& setter : c.setters) desktop.apply(setter);
        const std::vector<ToolAnswer> answers = desktop.ask({c.call});
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error, c.refused) << answers[0].text;
        for (const std::string& part : c.present) EXPECT_NE(answers[0].text.find(part), std::string::npos) << answers[0].text;
        for (const std::string& part : c.absent) EXPECT_EQ(answers[0].text.find(part), std::string::npos) << answers[0].text;
    }
}

TEST(AgentPolicyEndToEnd, FinoAStaseraAfter2359LeavesTheServerClosed) {
    DesktopOnFile desktop;
    // The desktop's clock at 23:59:30 local time of a past day: tonight's end is already behind.
    const UtcTime late = tonight_end(utc_now() - 48h).value() + 30s;
    // Changing the clock after the window is built still works, because the setter asks the
    // executor for the time when it is called.
    desktop.window.app().executor.utc_now = [late] { return late; };
    desktop.apply([](AppParts& a) { grant_agent_access_tonight(a.agents, a); });
    // The grant is stored although its end lies 30 seconds behind the desktop's clock; for the
    // server it is about two days old.
    EXPECT_EQ(desktop.window.app().agent_policy.until, late - 30s);
    EXPECT_EQ(desktop.ask({{"list_accounts", Json::object()}})[0].text, kClosed);
    desktop.window.window.draw();
    EXPECT_EQ(desktop.window.text_of("access-state"), "Spento");
}

TEST(AgentPolicyEndToEnd, WhatTheServerWroteShowsOnTheAgentsPage) {
    DesktopOnFile desktop;
    desktop.apply([](AppParts& a) { grant_agent_access_always(a.agents, a); });
    // Access is open but tasks are not, so the two calls below give one accepted and one denied
    // audit row.
    desktop.apply([](AppParts& a) { set_agent_allow_tasks(a.agents, a, false); });
    // A client name with a right-to-left override: shown as given, isolated, without the override.
    const std::vector<ToolAnswer> answers = desktop.ask(
        {{"create_draft", {{"account_id", "a"}, {"to", "luca@esempio.it"}, {"subject", "Preventivo"}, {"body", "Ecco."}}},
         {"create_task", {{"title", "x"}}}},
        "Assistente \u202Eovon");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].error) << answers[0].text;
    EXPECT_TRUE(answers[1].error);
    // The server wrote from another process, so the page shows the draft and the audit rows only
    // after the snapshot is read again.
    desktop.window.reload();
    AgentsWindow& w = desktop.window;
    ASSERT_EQ(w.app().agent_drafts.size(), 1u);
    // A copy, so the id used further down does not depend on what the click on Review does to the
    // app's list.
    const AgentDraft draft = w.app().agent_drafts[0];
    EXPECT_EQ(draft.status, DraftStatus::pending);
    const std::string card = w.text_of("agents-draft-" + draft.id);
    EXPECT_NE(card.find("Preventivo"), std::string::npos) << card;
    // The name stands between a first strong isolate and its closing mark, so its direction cannot
    // reorder the text around it; the override character itself is gone.
    EXPECT_NE(card.find("da \u2068Assistente ovon\u2069 · "), std::string::npos) << card;
    // Rows run from newest to oldest: create_task was called second and comes first. That there is
    // no third row shows that initialize is not logged.
    const std::string newest = w.text_of("agents-log-row-0"), older = w.text_of("agents-log-row-1");
    EXPECT_TRUE(newest.starts_with("Negato|create_task|")) << newest;
    EXPECT_TRUE(older.starts_with("OK|create_draft|")) << older;
    EXPECT_FALSE(w.window.find("agents-log-row-2"));
    w.keep_png("agents-from-server-light");
    // Review opens it in a composer; nothing is queued for sending.
    w.window.click("agents-review-" + draft.id);
    ASSERT_EQ(w.harness.composers.size(), 1u);
    EXPECT_EQ(w.harness.composers[0].draft_id, draft.id);
    // Asked of the store rather than the page: opening the draft moves it from pending to opened
    // and leaves the outbox empty.
    EXPECT_TRUE(desktop.store.load_outbox().value().empty());
    EXPECT_EQ(desktop.store.load_agent_drafts(DraftStatus::opened).value().size(), 1u);
}

}  // namespace
}  // namespace quillery::test
