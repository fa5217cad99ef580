/*
 * Pins the gates a tool call passes and the log row it leaves. The policy comes first, then the
 * tool name, the shape and names of the arguments, and last the permission flags and account
 * limits. After a call the tests read the newest row of agentAudit directly, because the answer
 * alone doesn't show what was logged. The last test breaks the log itself with a trigger.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "lib/tool_call.h"
#include "models/store_time.h"
#include "testing/store_probe.h"

using namespace quillery;
using namespace quillery::mcp;
using quillery::mcp::testing::StoreFixture;

namespace {

const std::string kOff = "L'accesso degli agenti è disattivato o scaduto. Attivalo in Quillery › Agenti.";

// The end time is relative to now: an offset of -1 second has just expired, 3600 leaves an hour.
std::string timed_policy(std::chrono::seconds offset) {
    return R"({"mode":"timed","until":")" + format_json_time(utc_now() + offset) + R"("})";
}

}  // namespace

TEST(ToolCallPipeline, PolicyVariantsDecideAccessAndEveryCallIsAudited) {
    StoreFixture f;
    EXPECT_EQ(f.call("list_accounts"), "ERR:" + kOff);  // no policy at all
    EXPECT_EQ(f.text("SELECT summary FROM agentAudit ORDER BY id DESC LIMIT 1"), "agente: negato o errore");
    EXPECT_EQ(f.count("SELECT allowed FROM agentAudit ORDER BY id DESC LIMIT 1"), 0);

    // A timed policy without an end time is refused, while "always" ignores an end time long past.
    const std::vector<std::pair<std::string, bool>> policies = {
        {R"({"mode":"off"})", false},
        {R"({"mode":"timed"})", false},
        {timed_policy(std::chrono::seconds(-1)), false},
        {timed_policy(std::chrono::seconds(3600)), true},
        {R"({"mode":"always","until":"2000-01-01T00:00:00Z"})", true},
    };
    for (const auto& [policy, admitted] : policies) {
        f.set_policy(policy);
        auto text = f.call("list_accounts");
        EXPECT_EQ(text.starts_with("ERR:"), !admitted) << policy << " -> " << text;
        EXPECT_EQ(f.text("SELECT summary FROM agentAudit ORDER BY id DESC LIMIT 1"),
                  admitted ? "agente: completato" : "agente: negato o errore");
    }
    // Text after a valid object makes the whole policy unreadable, and an unreadable policy
    // refuses access.
    f.set_policy("{\"mode\":\"always\"} x");
    EXPECT_TRUE(f.call("list_accounts").starts_with("ERR:"));
    // A row still saying "richiesta avviata" would belong to a call whose outcome was never
    // written.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM agentAudit WHERE summary LIKE '%richiesta avviata'"), 0);
    // One call without a policy, five from the table and one with the broken policy make 7 rows;
    // refused calls are logged as well.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM agentAudit"), 7);
}

TEST(ToolCallPipeline, OrderOfChecksAndAuditedToolNames) {
    StoreFixture f;
    EXPECT_EQ(f.call("no_such_tool"), "ERR:" + kOff);  // the policy is checked first
    f.set_policy(R"({"mode":"always","allowTasks":false})");
    EXPECT_EQ(f.call("no_such_tool"), "ERR:Strumento sconosciuto");
    EXPECT_EQ(f.call("list_accounts", "[]"), "ERR:Gli argomenti devono essere un oggetto");
    EXPECT_EQ(f.call("list_accounts", "null"), "ERR:Gli argomenti devono essere un oggetto");
    // Arguments are checked before permissions: the unknown parameter is reported although tasks
    // are forbidden too.
    EXPECT_EQ(f.call("create_task", R"({"title":"x","bogus":1})"), "ERR:Parametro sconosciuto: bogus");
    EXPECT_EQ(f.call("create_task", R"({"title":"x"})"), "ERR:L'utente non consente agli agenti di gestire i to-do");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM task"), 0);

    // The logged tool name is capped: 100 letters and a tab go in, 80 letters are stored.
    call_tool(f.server(), std::string(100, 'n') + "\t", Json::object());
    EXPECT_EQ(f.text("SELECT tool FROM agentAudit ORDER BY id DESC LIMIT 1"), std::string(80, 'n'));
    // The name is read at the time of the call, so the next log row already carries the new one.
    f.server().agent_name = "Claude";
    f.call("list_accounts");
    EXPECT_EQ(f.text("SELECT summary FROM agentAudit ORDER BY id DESC LIMIT 1"), "Claude: completato");
    EXPECT_EQ(f.count("SELECT allowed FROM agentAudit ORDER BY id DESC LIMIT 1"), 1);
}

TEST(ToolCallPipeline, PermissionFlagsAndLimitedAccounts) {
    StoreFixture f;
    f.set_policy(R"({"mode":"always","allowDrafts":false,"allowLabels":false})");
    EXPECT_EQ(f.call("create_draft", R"({"account_id":"acc-work","to":"a@b.it","subject":"s","body":"b"})"),
              "ERR:Le bozze degli agenti sono disattivate");
    EXPECT_EQ(f.call("create_label", R"({"name":"X"})"), "ERR:L'utente non consente agli agenti di gestire le etichette");
    // Forbidding label changes still leaves reading them allowed.
    EXPECT_EQ(f.call("list_labels"), "[]");

    // An empty list admits no account, whereas a policy without this key admits all of them.
    f.set_policy(R"({"mode":"always","allowedAccountIds":[]})");
    EXPECT_EQ(f.call("list_accounts"), "[]");
    EXPECT_EQ(f.call("list_messages"), "[]");
    // Without an account the listing is just empty; naming one that isn't allowed is an error.
    EXPECT_EQ(f.call("list_messages", R"({"account_id":"acc-work"})"), "ERR:Account non disponibile per gli agenti");
    // A task with no source message can't be tied to an account, so a limited policy refuses it.
    EXPECT_EQ(f.call("create_task", R"({"title":"t"})"),
              "ERR:Un to-do senza email di origine richiede accesso a tutti gli account");

    f.set_policy(R"({"mode":"always","allowedAccountIds":["acc-home"]})");
    // Compares the raw text, which also fixes the order of the keys and the compact form.
    EXPECT_EQ(f.call("list_accounts"),
              R"([{"id":"acc-home","name":"Casa","email":"me@home.example","provider":"Gmail","unread_inbox":0}])");
}

TEST(ToolCallPipeline, AnAuditRowThatVanishesIsReported) {
    StoreFixture f;
    f.set_policy(R"({"mode":"always"})");
    // The trigger deletes each log row as soon as it is inserted, so there is no row left to
    // complete. The call must then report an error even though the tool may have done its work.
    ASSERT_TRUE(StoreProbe::with_connection(f.store(), [](sql::Connection& db) {
        return db.execute_batch(
            "CREATE TRIGGER drop_audit AFTER INSERT ON agentAudit BEGIN DELETE FROM agentAudit WHERE id=new.id; END");
    }));
    EXPECT_EQ(f.call("list_accounts"),
              "ERR:Impossibile completare il registro agenti. L'operazione potrebbe essere stata applicata: verifica "
              "nell'app prima di riprovare.");
}
