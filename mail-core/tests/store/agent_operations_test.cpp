// The operations the MCP server reads and writes the store with, for agents.
#include <gtest/gtest.h>

#include "store_builders.h"
#include "testing/result_assertions.h"

namespace quillery {
namespace {

using testing::count_of;
using testing::is_ok;
using testing::make_account;
using testing::make_folder;
using testing::make_message;
using testing::StoreWithAccount;

// Without an account or a source the task belongs to no account and stems from no message, which
// the scope tests treat as cases of their own.
TaskItem make_task(const std::string& id, const std::string& title, std::optional<std::string> account = {},
                   std::optional<std::string> source = {}) {
    TaskItem task;
    task.id = id;
    task.title = title;
    task.accountId = std::move(account);
    task.sourceMessageId = std::move(source);
    task.createdAt = task.updatedAt = utc_now();
    return task;
}

// Two accounts: "a1" the agent may see, "a2" it may not.
struct AgentStore : StoreWithAccount {
    // The base and other_inbox are ready before this body runs, although the member is declared
    // further down. EXPECT is used because gtest's ASSERT returns from the function and cannot be
    // used in a constructor.
    AgentStore() {
        EXPECT_TRUE(store->upsert_account(make_account("a2", "other@example.com")));
        EXPECT_TRUE(store->upsert_folders({other_inbox}));
    }
    Folder other_inbox = make_folder("a2-inbox", "a2", FolderRole::inbox);
    // Allows a1 alone. With the flag set, tasks without an account stay hidden, as the scope tests
    // show.
    AgentScope limited{{"a1"}, true};
};

TEST(AgentOperations, ListsLeaveBodiesOutAndRowsOverTheBudgetAway) {
    AgentStore store;
    auto small = make_message(store.inbox, 1, "Piccola", "2024-05-01 10:00:00.000");
    small.textBody = "corpo";
    small.bodyFetched = true;
    auto huge = make_message(store.inbox, 2, "Enorme", "2024-05-02 10:00:00.000");
    // 70,000 characters in a single field are enough to put the row over the budget, so it is left
    // out although it matches the query.
    huge.snippet = std::string(70'000, 'x');
    ASSERT_TRUE(is_ok(store->upsert_messages({small, huge})));

    MessageQuery query;
    query.accountIds = IdSet{"a1"};
    auto listed = store->agent_message_list(query);
    ASSERT_TRUE(is_ok(listed));
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].id, small.id);
    // The body is stored, but a list does not carry it; reading the message by its id below does.
    EXPECT_EQ((*listed)[0].textBody, std::nullopt);
    // The count includes the row that the list left out, so it can be higher than the number of
    // messages returned.
    EXPECT_EQ(*store->count_messages(query), 2);

    auto read = store->agent_message_by_id(small.id);
    ASSERT_TRUE(is_ok(read));
    ASSERT_TRUE(*read);
    EXPECT_EQ((*read)->textBody, std::optional<std::string>("corpo"));
    // An oversized message looks the same as one that does not exist: the call succeeds and holds
    // nothing.
    EXPECT_FALSE(*store->agent_message_by_id(huge.id));
}

TEST(AgentOperations, ThreadPutsTheAskedMessageFirstAndTellsOfLeftOutMembers) {
    AgentStore store;
    auto first = make_message(store.inbox, 1, "Domanda", "2024-05-01 10:00:00.000");
    auto reply = make_message(store.inbox, 2, "Re: Domanda", "2024-05-02 10:00:00.000");
    auto huge = make_message(store.inbox, 3, "Re: Re: Domanda", "2024-05-03 10:00:00.000");
    // One shared key makes the three messages a conversation; the subjects play no part in this
    // setup.
    reply.threadKey = huge.threadKey = first.threadKey;
    huge.snippet = std::string(70'000, 'x');
    ASSERT_TRUE(is_ok(store->upsert_messages({first, reply, huge})));

    auto thread = store->agent_thread(reply);
    ASSERT_TRUE(is_ok(thread));
    ASSERT_EQ(thread->messages.size(), 2u);
    // The reply is newer than the first message but leads because it was the one asked for. The
    // oversized third member is missing, and only the truncated flag tells of it.
    EXPECT_EQ(thread->messages[0].id, reply.id);
    EXPECT_EQ(thread->messages[1].id, first.id);
    EXPECT_TRUE(thread->truncated);
}

// A query that is too long is an error, while a blank one succeeds and finds nothing. "fatt" finds
// "Fattura" by the start of the word and regardless of case, and the same search limited to a2
// stays empty.
TEST(AgentOperations, SearchRefusesOversizedQueriesAndFindsWordPrefixes) {
    AgentStore store;
    ASSERT_TRUE(is_ok(store->upsert_messages({make_message(store.inbox, 1, "Fattura marzo")})));
    EXPECT_EQ(store->agent_search_messages(std::string(4097, 'a'), std::nullopt, 10).error().full(),
              "Search query too long");
    EXPECT_TRUE(store->agent_search_messages("  ", std::nullopt, 10)->empty());
    auto found = store->agent_search_messages("fatt", IdSet{"a1"}, 10);
    ASSERT_TRUE(is_ok(found));
    EXPECT_EQ(found->size(), 1u);
    EXPECT_TRUE(store->agent_search_messages("fatt", IdSet{"a2"}, 10)->empty());
}

TEST(AgentOperations, TasksAreSeenThroughTheScope) {
    AgentStore store;
    // This message lies in the hidden account and serves as the source of a task that belongs to
    // the visible one.
    auto hidden_source = make_message(store.other_inbox, 1, "Altrove");
    ASSERT_TRUE(is_ok(store->upsert_messages({hidden_source})));
    ASSERT_TRUE(is_ok(store->upsert_task(make_task("own", "Mio", "a1"))));
    ASSERT_TRUE(is_ok(store->upsert_task(make_task("none", "Senza account"))));
    ASSERT_TRUE(is_ok(store->upsert_task(make_task("other", "Altro", "a2"))));
    ASSERT_TRUE(is_ok(store->upsert_task(make_task("sourced", "Da altrove", "a1", hidden_source.id))));

    // Collected into a set, so the comparison does not depend on the order of the tasks.
    auto ids = [](const std::vector<TaskItem>& tasks) {
        std::set<std::string> out;
        for (const auto& task : tasks) out.insert(task.id);
        return out;
    };
    // Three tasks drop out, each for its own reason: "none" has no account, "other" belongs to a2,
    // and "sourced" belongs to a1 but stems from a message in a2.
    EXPECT_EQ(ids(*store->agent_tasks(std::nullopt, store.limited)), (std::set<std::string>{"own"}));
    EXPECT_EQ(ids(*store->agent_tasks(std::nullopt, AgentScope{{"a1", "a2"}, false})),
              (std::set<std::string>{"own", "none", "other", "sourced"}));
    EXPECT_TRUE(*store->agent_task_by_id("own", store.limited));
    // Looking up an id follows the same scope as the list, so knowing the id of a hidden task does
    // not help.
    EXPECT_FALSE(*store->agent_task_by_id("none", store.limited));
}

TEST(AgentOperations, NewTaskIsRefusedAsADuplicateOfAVisibleOneOnly) {
    AgentStore store;
    auto source = make_message(store.inbox, 1, "Richiesta");
    ASSERT_TRUE(is_ok(store->upsert_messages({source})));
    // Same title as the task inserted next, but in the account outside the scope. Refusing the new
    // one would tell the agent that a hidden task exists.
    ASSERT_TRUE(is_ok(store->upsert_task(make_task("other", "Chiamare Anna", "a2"))));

    TaskItem same_title_elsewhere = make_task("t1", "CHIAMARE anna", "a1");
    EXPECT_TRUE(*store->insert_agent_task(same_title_elsewhere, store.limited));
    TaskItem same_title_again = make_task("t2", "chiamare Anna", "a1");
    // Now the first insert is the visible match, and titles are compared without regard to case. A
    // duplicate is reported as false, not as an error.
    EXPECT_FALSE(*store->insert_agent_task(same_title_again, store.limited));

    TaskItem from_source = make_task("t3", "Rispondere", "a1", source.id);
    EXPECT_TRUE(*store->insert_agent_task(from_source, store.limited));
    // Inserting a task that has a source also records the scan of that message, so the two tables
    // agree without a second call.
    EXPECT_EQ(count_of(*store, "SELECT taskCount FROM taskScan WHERE messageId=?", {sql::text(source.id)}), 1);
    // The title is new, but the source message already has a visible task, which is enough for a
    // refusal.
    TaskItem same_source = make_task("t4", "Altro titolo", "a1", source.id);
    EXPECT_FALSE(*store->insert_agent_task(same_source, store.limited));
    // The hidden "other" plus t1 and t3; the two refused tasks left no row.
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM task"), 3);
}

TEST(AgentOperations, LabelsChangeTogetherAndTakeOverAutomaticOnes) {
    AgentStore store;
    auto message = make_message(store.inbox, 1, "Offerta");
    ASSERT_TRUE(is_ok(store->upsert_messages({message})));
    for (const char* id : {"l1", "l2", "l3"}) ASSERT_TRUE(is_ok(store->upsert_label(MailLabel{id, id, "#4C6FFF", "", 0})));
    // The label l1 starts as an automatic one and l3 as one the user set, so the call below meets
    // both kinds along with the unused l2.
    ASSERT_TRUE(is_ok(store->set_label_on_messages({message}, "l1", true, LabelSource::local)));
    ASSERT_TRUE(is_ok(store->set_label_on_messages({message}, "l3", true, LabelSource::user)));

    // Adds and removes in one call. The label l1 is already there, so its row is not doubled but
    // changes its source from local to agent, and l3 goes although the user had set it.
    ASSERT_TRUE(is_ok(store->change_message_labels({message}, {"l1", "l2"}, {"l3"}, LabelSource::agent)));
    // The rows are sorted in the inner query so that the joined text comes out in label order.
    EXPECT_EQ(testing::text_of(*store, "SELECT group_concat(labelId||':'||source) FROM (SELECT * FROM messageLabel "
                                       "ORDER BY labelId)"),
              "l1:agent,l2:agent");
}

TEST(AgentOperations, AuditRowIsBegunAndFinished) {
    AgentStore store;
    AgentAuditEntry entry{std::nullopt, "list_accounts", "agente: richiesta avviata", false, utc_now()};
    // The attempt is stored before its outcome is known, so one that never finishes still leaves a
    // row marked as not allowed.
    auto id = store->begin_agent_audit(entry);
    ASSERT_TRUE(is_ok(id));
    entry.summary = "agente: completato";
    entry.allowed = true;
    ASSERT_TRUE(is_ok(store->finish_agent_audit(*id, entry)));
    // Finishing rewrites the row that begin made, found by the returned id, and adds no second
    // one.
    EXPECT_EQ(testing::text_of(*store, "SELECT summary||'/'||allowed FROM agentAudit"), "agente: completato/1");
    // No row has this id. Finishing then fails instead of inserting an entry that was never begun.
    EXPECT_EQ(store->finish_agent_audit(*id + 1, entry).error().full(), "Agent audit attempt missing");

    // A count of 0 records that a message was examined and gave no task. Neither message is stored
    // here, so a scan row does not depend on one.
    ASSERT_TRUE(is_ok(store->record_task_scans({"m1", "m2"}, 0)));
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM taskScan WHERE taskCount=0"), 2);
}

}  // namespace
}  // namespace quillery
