/*
 * Exercises the store's smaller tables through its public methods: settings, folders, accounts,
 * labels, tasks, agent records and contact queries. Each store test starts from a fresh store with
 * one account, writes rows, and checks the returned values or reads the tables with direct SQL.
 * Direct SQL also sets up states such as old completion times. The label tests build on one
 * another's rules: assignments are keyed by message, carry a source, and feed the lookups and
 * unread counts. One test checks the label helper functions without a store.
 */
#include <gtest/gtest.h>

#include "store/label_catalogue.h"
#include "store_builders.h"

namespace quillery {
namespace {

using testing::count_of;
using testing::exec;
using testing::make_message;
using testing::StoreWithAccount;
using testing::text_of;

MailLabel label(const std::string& id, const std::string& name, const std::string& description = "",
                std::int64_t order = 0) {
    return MailLabel{id, name, "#4C6FFF", description, order};
}

TEST(Settings, SetGetRemoveAndSavedFilters) {
    StoreWithAccount store;
    // Writing nullopt to a key that does not exist succeeds and leaves it absent. Of the two later
    // writes, the second replaces the first.
    ASSERT_TRUE(store->set_setting("k", std::nullopt));
    EXPECT_EQ(*store->get_setting("k"), std::nullopt);
    ASSERT_TRUE(store->set_setting("k", std::string("v1")));
    ASSERT_TRUE(store->set_setting("k", std::string("v2")));
    EXPECT_EQ(*store->get_setting("k"), std::optional<std::string>("v2"));

    // A missing setting loads as an empty list, while saving an empty list stores "[]" and does
    // not remove the key. A JSON object in place of the array is an error, not an empty list.
    EXPECT_TRUE(store->load_saved_filters()->empty());
    ASSERT_TRUE(store->save_saved_filters({}));
    EXPECT_EQ(*store->get_setting("mail.savedFilters"), std::optional<std::string>("[]"));
    ASSERT_TRUE(store->set_setting("mail.savedFilters", std::string("{\"x\":1}")));
    EXPECT_FALSE(store->load_saved_filters());
}

TEST(Folders, MergeResetAndAccountCascade) {
    StoreWithAccount store;
    Folder inbox = store.inbox;
    inbox.uidValidity = 5;
    inbox.lastUID = 100;
    ASSERT_TRUE(store->upsert_folder(inbox));
    // Zeros in an update do not overwrite known values: the new name is taken, while 5 and 100
    // from the first write stay.
    inbox.uidValidity = 0;
    inbox.lastUID = 0;
    inbox.name = "Posta in arrivo";
    ASSERT_TRUE(store->upsert_folders({inbox}));
    // The first star unwraps the result and the second the optional folder inside it.
    auto stored = **store->folder_for_role("a1", FolderRole::inbox);
    EXPECT_EQ(stored.name, "Posta in arrivo");
    EXPECT_EQ(stored.uidValidity, 5);
    EXPECT_EQ(stored.lastUID, 100);

    ASSERT_TRUE(store->upsert_messages({make_message(store.inbox, 1, "x")}));
    // A reset deletes the folder's messages, stores the new validity value 9 and sets the last uid
    // back to 0. For an unknown folder id it succeeds all the same.
    ASSERT_TRUE(store->reset_folder("a1-inbox", 9));
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM message"), 0);
    EXPECT_EQ(text_of(*store, "SELECT uidValidity||'/'||lastUID FROM folder WHERE id='a1-inbox'"), "9/0");
    ASSERT_TRUE(store->reset_folder("unknown", 1));

    auto message = make_message(store.inbox, 2, "x");
    ASSERT_TRUE(store->upsert_messages({message}));
    ASSERT_TRUE(store->upsert_label(label("l1", "Lavoro")));
    ASSERT_TRUE(store->set_label_on_messages({message}, "l1", true, LabelSource::user));
    // Deleting the account must also take its folders, messages and label assignments. One sum
    // over the three tables shows a leftover in whichever it remains. The label itself is not
    // counted.
    ASSERT_TRUE(store->delete_account("a1"));
    EXPECT_EQ(count_of(*store, "SELECT (SELECT COUNT(*) FROM folder)+(SELECT COUNT(*) FROM message)+"
                               "(SELECT COUNT(*) FROM messageLabel)"),
              0);
}

TEST(Accounts, OrderedBySortOrderThenBytewiseName) {
    StoreWithAccount store;
    auto a = testing::make_account("x");
    a.displayName = "beta";
    auto b = testing::make_account("y");
    b.displayName = "Zeta";
    auto c = testing::make_account("z");
    c.displayName = "alfa";
    c.sortOrder = 1;
    // Accounts are inserted out of order on purpose. "Zeta" comes before "beta" because upper-case
    // letters have lower byte values, and "alfa" comes last because its sort order is 1. Hence y,
    // x, z.
    ASSERT_TRUE(store->upsert_account(c));
    ASSERT_TRUE(store->upsert_account(a));
    ASSERT_TRUE(store->upsert_account(b));
    std::string order;
    auto accounts = store->load_accounts();
    ASSERT_TRUE(accounts) << accounts.error().full();
    for (const auto& account : *accounts) order += account.id;
    EXPECT_EQ(order, "a1yxz");
}

TEST(Labels, SourceRulesAndMessageKeys) {
    StoreWithAccount store;
    auto message = make_message(store.inbox, 1, "x");
    auto copy = make_message(store.sent, 1, "x");
    // Sharing the Message-ID gives both copies one key, so labelling the two together writes a
    // single assignment and returns 1.
    copy.messageId = message.messageId;
    ASSERT_TRUE(store->upsert_messages({message, copy}));
    ASSERT_TRUE(store->upsert_label(label("l1", "Lavoro")));

    EXPECT_EQ(*store->set_label_on_messages({message, copy}, "l1", true, LabelSource::local), 1u);
    // The returned number counts changes, so repeating the same assignment gives 0.
    EXPECT_EQ(*store->set_label_on_messages({message}, "l1", true, LabelSource::local), 0u);
    // A user assignment replaces the source of a local one and counts as a change. In the other
    // direction an agent cannot take over a user's label, so that call returns 0 below.
    EXPECT_EQ(*store->set_label_on_messages({message}, "l1", true, LabelSource::user), 1u);
    EXPECT_EQ(text_of(*store, "SELECT source FROM messageLabel"), "user");
    EXPECT_EQ(*store->set_label_on_messages({message}, "l1", true, LabelSource::agent), 0u);

    auto labels = *store->labels_for_messages({message, copy}, false);
    // The lookup answers by message id, so both copies report the label although one row is
    // stored.
    EXPECT_EQ(labels[message.id], std::vector<std::string>{"l1"});
    EXPECT_EQ(labels[copy.id], std::vector<std::string>{"l1"});
    // The copy in the sent folder shares the key but does not add to the unread count.
    EXPECT_EQ((*store->unread_counts_by_label())["l1"], 1u);

    // Assigning a label that does not exist is an error, not a count of 0.
    EXPECT_FALSE(store->set_label_on_messages({message}, "no-such-label", true, LabelSource::user));
    // Removal ignores the source rule: a local call takes away the label that the user had set.
    // With nothing left to remove, the next call returns 0.
    EXPECT_EQ(*store->set_label_on_messages({message}, "l1", false, LabelSource::local), 1u);
    EXPECT_EQ(*store->set_label_on_messages({message}, "l1", false, LabelSource::local), 0u);
    EXPECT_EQ(*store->set_label_on_messages({}, "l1", true, LabelSource::user), 0u);
}

// Each kind of message key counts the unread inbox messages it names: a
// Message-ID (every copy), an "id:" key for a message without one, and
// neither a read nor a non-inbox message, nor an "ID:" key of another case.
TEST(Labels, UnreadCountsFollowBothKindsOfKey) {
    StoreWithAccount store;
    auto with_id = make_message(store.inbox, 1, "a");
    auto second_copy = make_message(store.inbox, 2, "a");
    second_copy.messageId = with_id.messageId;
    auto blank_id = make_message(store.inbox, 3, "b");
    blank_id.messageId = "";
    auto no_id = make_message(store.inbox, 4, "c");
    no_id.messageId.reset();
    auto read = make_message(store.inbox, 5, "d");
    read.isSeen = true;
    auto sent = make_message(store.sent, 6, "e");
    ASSERT_TRUE(store->upsert_messages({with_id, second_copy, blank_id, no_id, read, sent}));
    // l4 stays unassigned, so it must be absent from the counts instead of appearing with 0.
    for (const char* id : {"l1", "l2", "l3", "l4"}) ASSERT_TRUE(store->upsert_label(label(id, id)));
    // The second copy is not passed here, yet it counts through the shared Message-ID. Together
    // with the message whose Message-ID is blank this makes 3 for l1.
    ASSERT_TRUE(store->set_label_on_messages({with_id, blank_id}, "l1", true, LabelSource::user));
    // Of these three, one is read and one is in the sent folder, which leaves 1 for l2.
    ASSERT_TRUE(store->set_label_on_messages({no_id, read, sent}, "l2", true, LabelSource::user));
    // Written with SQL because the store builds its own keys with a lower-case "id:". The rest of
    // the key names a real unread message, so the letter case alone keeps l3 out.
    ASSERT_TRUE(exec(*store, "INSERT INTO messageLabel VALUES('a1','ID:a1-inbox|4','l3','user','2024-05-01 10:00:00')"));

    EXPECT_EQ(*store->unread_counts_by_label(), (std::map<std::string, std::uint64_t>{{"l1", 3}, {"l2", 1}}));
    // Messages 1 to 4 are unread in the inbox; the fifth is read and the sixth was sent. A role
    // without unread messages gives an empty map, not a zero for the account.
    EXPECT_EQ(*store->unread_counts_by_account(FolderRole::inbox), (std::map<std::string, std::int64_t>{{"a1", 4}}));
    EXPECT_EQ(*store->unread_counts_by_account(FolderRole::trash), (std::map<std::string, std::int64_t>{}));
}

TEST(Labels, LookupBatchesAndLocalAssignments) {
    StoreWithAccount store;
    std::vector<MailMessage> messages;
    for (int uid = 1; uid <= 401; ++uid) messages.push_back(make_message(store.inbox, uid, "x"));
    // The last of the 401 messages loses its Message-ID, so its assignments are keyed by "id:" and
    // its own id. It is also the one looked up below, at the far end of a large request.
    messages.back().messageId.reset();
    ASSERT_TRUE(store->upsert_messages(messages));
    ASSERT_TRUE(store->upsert_label(label("b", "Bravo", "", 1)));
    // Both labels have sort order 1. The expected result puts "alfa" first, although a bytewise
    // comparison of the names would put "Bravo" first.
    ASSERT_TRUE(store->upsert_label(label("a", "alfa", "", 1)));
    ASSERT_TRUE(store->set_label_on_messages(messages, "b", true, LabelSource::user));
    ASSERT_TRUE(store->set_label_on_messages(messages, "a", true, LabelSource::local));
    auto all = *store->labels_for_messages(messages, false);
    EXPECT_EQ(all.size(), 401u);
    EXPECT_EQ(all[messages.back().id], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text_of(*store, "SELECT messageKey FROM messageLabel WHERE messageKey LIKE 'id:%' LIMIT 1"),
              "id:" + messages.back().id);
    // With true, local assignments are left out, so only the user's label "b" remains.
    auto explicit_only = *store->labels_for_messages(messages, true);
    EXPECT_EQ(explicit_only[messages.front().id], std::vector<std::string>{"b"});
    // Clearing removes the local assignment of "a" from the 401 messages and returns how many were
    // removed.
    EXPECT_EQ(*store->clear_auto_labels(), 401u);
}

TEST(Labels, DeleteClearsSavedFiltersInTheSameTransaction) {
    StoreWithAccount store;
    ASSERT_TRUE(store->upsert_label(label("l1", "Lavoro")));
    SavedFilter uses{"f1", "Lavoro", {}, std::nullopt, {}};
    // The filter that uses the deleted label stays in the list and loses just that criterion. The
    // other keeps "l2", although no such label exists yet at that point.
    uses.filter.label = "l1";
    SavedFilter other{"f2", "Altro", {}, std::nullopt, {}};
    other.filter.label = "l2";
    ASSERT_TRUE(store->save_saved_filters({uses, other}));
    ASSERT_TRUE(store->delete_label("l1"));
    auto filters = *store->load_saved_filters();
    EXPECT_FALSE(filters[0].filter.label);
    EXPECT_EQ(filters[1].filter.label, std::optional<std::string>("l2"));

    // An unreadable filter list fails the whole delete: the label stays.
    ASSERT_TRUE(store->upsert_label(label("l2", "Altro")));
    ASSERT_TRUE(store->set_setting("mail.savedFilters", std::string("not json")));
    EXPECT_FALSE(store->delete_label("l2"));
    // The label l1 was deleted before, so the one label left is l2.
    EXPECT_EQ(store->load_labels()->size(), 1u);
}

TEST(Labels, AutomaticLabellingLearnsFromExplicitLabels) {
    StoreWithAccount store;
    // Without labels there is nothing to assign, and the call returns 0 instead of failing.
    EXPECT_EQ(*store->auto_label_messages(testing::at("2000-01-01 00:00:00"), 100), 0u);
    // The description feeds the matching in two ways. Its words share a stem with "Fattura" in the
    // first subject, and "@fornitore.it" covers the sender at the subdomain mail.fornitore.it,
    // whose subject gives no hint.
    ASSERT_TRUE(store->upsert_label(label("inv", "Fatture", "Fatture dei fornitori @fornitore.it")));
    ASSERT_TRUE(store->upsert_label(label("trip", "Viaggi")));
    auto invoice = make_message(store.inbox, 1, "Fattura di aprile");
    auto supplier = make_message(store.inbox, 2, "Documento");
    supplier.fromAddress = "conti@mail.fornitore.it";
    auto unrelated = make_message(store.inbox, 3, "Partita di calcetto");
    unrelated.fromAddress = "mario@calcio.it";
    auto labelled = make_message(store.inbox, 4, "Viaggio a Roma");
    labelled.fromAddress = "agenzia@viaggi.it";
    ASSERT_TRUE(store->upsert_messages({invoice, supplier, unrelated, labelled}));
    // This assignment has to come before the run, so that it is there to learn from. The message
    // keeps its user label and adds nothing to the count of 2.
    ASSERT_TRUE(store->set_label_on_messages({labelled}, "trip", true, LabelSource::user));

    EXPECT_EQ(*store->auto_label_messages(testing::at("2000-01-01 00:00:00"), 100), 2u);
    auto labels = *store->labels_for_messages({invoice, supplier, unrelated, labelled}, false);
    EXPECT_EQ(labels[invoice.id], std::vector<std::string>{"inv"});
    EXPECT_EQ(labels[supplier.id], std::vector<std::string>{"inv"});
    // A message that fits no label has no entry in the map at all.
    EXPECT_FALSE(labels.contains(unrelated.id));
    EXPECT_EQ(labels[labelled.id], std::vector<std::string>{"trip"});
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM messageLabel WHERE source='local'"), 2);
}

TEST(LabelCatalogue, NamesColoursAndTokens) {
    EXPECT_EQ(normalize_label_name("  due \t parole  "), std::optional<std::string>("due parole"));
    EXPECT_EQ(normalize_label_name(" \n "), std::nullopt);
    // Names are cut to 60 characters and not rejected for their length.
    EXPECT_EQ(normalize_label_name(std::string(70, 'x'))->size(), 60u);

    MailLabel first = label("a", "A");
    // Lower-case hex must count as the same colour. With two colours taken, the next free one in
    // the palette is returned.
    first.colorHex = "#4c6fff";
    MailLabel second = label("b", "B");
    second.colorHex = "#34A181";
    EXPECT_EQ(next_label_color({first, second}), "#F2994A");
    std::vector<MailLabel> many;
    // Eleven labels over eight colours use indexes 0 to 2 twice and 3 to 7 once. With no colour
    // free, the first of the least used is chosen, which is index 3.
    for (int i = 0; i < 11; ++i) {
        many.push_back(label("x", "x"));
        many.back().colorHex = label_palette[i % 8];
    }
    EXPECT_EQ(next_label_color(many), "#E5484D");
    EXPECT_EQ(next_label_color({}), "#4C6FFF");

    FeatureMap tokens;
    // "Fattura" and "Fatture" lose their last vowel and add up to 2 under "fattur", and "città"
    // gives "citt" three times. The two-letter word, the number, the 26-letter word and "per"
    // contribute nothing.
    add_text_tokens(tokens, "Fattura Fatture ab 12345 abcdefghijklmnopqrstuvwxy per città città città", 1.0f);
    // Words of equal stem add their weight, here 1.0 for each occurrence.
    EXPECT_EQ(tokens, (FeatureMap{{"fattur", 2.0f}, {"citt", 3.0f}}));
    EXPECT_EQ(label_sender_hints("Da (Conti@Fornitore.it), @banca.it. a@b@c.it x@y"),
              (std::vector<std::string>{"conti@fornitore.it", "@banca.it"}));
}

TEST(Tasks, CompletionStampsAndRecentDone) {
    StoreWithAccount store;
    TaskItem task;
    task.id = "t1";
    task.title = "Pagare";
    task.createdBy = "Tu";
    task.createdAt = testing::at("2024-05-01T10:00:00Z");
    // The task is done but has no completion time, so saving stamps one equal to updatedAt.
    task.status = TaskStatus::done;
    ASSERT_TRUE(store->upsert_task(task));
    EXPECT_EQ(count_of(*store, "SELECT completedAt=updatedAt FROM task"), 1);
    EXPECT_EQ(text_of(*store, "SELECT createdAt FROM task"), "2024-05-01 10:00:00.000");
    task.status = TaskStatus::todo;
    task.completedAt = utc_now();
    ASSERT_TRUE(store->upsert_task(task));
    EXPECT_EQ(count_of(*store, "SELECT completedAt IS NULL FROM task"), 1);

    // Direct SQL gives the task an exact age. A done task is still listed at 13 days and gone at
    // 15, so the cut lies between them; with false it is left out even when recent.
    ASSERT_TRUE(exec(*store, "UPDATE task SET status='done',completedAt=?",
                     {sql::text(format_store_datetime(utc_now() - std::chrono::hours(24 * 13)))}));
    EXPECT_EQ(store->load_tasks(true)->size(), 1u);
    EXPECT_EQ(store->load_tasks(false)->size(), 0u);
    ASSERT_TRUE(exec(*store, "UPDATE task SET completedAt=?",
                     {sql::text(format_store_datetime(utc_now() - std::chrono::hours(24 * 15)))}));
    EXPECT_EQ(store->load_tasks(true)->size(), 0u);
    ASSERT_TRUE(store->delete_task("t1"));
    // Deleting a task that is already gone succeeds.
    ASSERT_TRUE(store->delete_task("t1"));

    ASSERT_TRUE(store->record_task_scan("m1", 2));
    // A second scan of the same message replaces the first, leaving one row with the count 3.
    ASSERT_TRUE(store->record_task_scan("m1", 3));
    EXPECT_EQ(text_of(*store, "SELECT COUNT(*)||'/'||MAX(taskCount) FROM taskScan"), "1/3");
}

TEST(AgentTables, DraftsAndAuditNewestFirst) {
    StoreWithAccount store;
    AgentDraft draft;
    draft.id = "d1";
    draft.accountId = "a1";
    draft.to = "x@y.it";
    draft.agentName = "Claude";
    draft.createdAt = testing::at("2024-05-01T10:00:00Z");
    ASSERT_TRUE(store->upsert_agent_draft(draft));
    draft.id = "d2";
    draft.createdAt = testing::at("2024-05-02T10:00:00Z");
    draft.status = DraftStatus::sent;
    ASSERT_TRUE(store->upsert_agent_draft(draft));
    // Without a status the drafts come back whatever their state, newest first, so d2 precedes d1.
    // Asking for pending ones leaves d1.
    EXPECT_EQ((*store->load_agent_drafts(std::nullopt))[0].id, "d2");
    EXPECT_EQ(store->load_agent_drafts(DraftStatus::pending)->size(), 1u);

    // The id 42 given here is not kept: the table numbers the two entries itself, as the id 2 read
    // back below shows.
    AgentAuditEntry entry{std::int64_t{42}, "list_messages", "ok", true, testing::at("2024-05-01T10:00:00Z")};
    ASSERT_TRUE(store->append_agent_audit(entry));
    entry.at = testing::at("2024-05-03T10:00:00Z");
    entry.allowed = false;
    ASSERT_TRUE(store->append_agent_audit(entry));
    // Row 1 is the older entry and is read back second. Its value 2 must count as true, not just
    // 1.
    ASSERT_TRUE(exec(*store, "UPDATE agentAudit SET allowed=2 WHERE id=1"));
    auto audit = *store->load_agent_audit(10);
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0].id, std::optional<std::int64_t>(2));
    EXPECT_TRUE(audit[1].allowed);
    EXPECT_TRUE(store->load_agent_audit(0)->empty());
}

TEST(Contacts, SuggestionsAwaitingReplyAndDomains) {
    StoreWithAccount store;
    const std::string recent = format_store_datetime(utc_now() - std::chrono::hours(1));
    auto from_luca = make_message(store.inbox, 1, "a", recent);
    from_luca.fromAddress = "Luca@Example.com";
    from_luca.fromName = "Luca";
    // The copy gets its own id and uid and shares the rest, including the sender, so suggestions
    // must merge the two into one address.
    auto again = from_luca;
    again.id = "a1-inbox|2";
    again.uid = 2;
    auto robot = make_message(store.inbox, 3, "b", recent);
    robot.fromAddress = "No-Reply@shop.it";
    auto own = make_message(store.inbox, 4, "c", recent);
    own.fromAddress = "ME@example.com";
    auto to_luca = make_message(store.sent, 5, "d", recent);
    to_luca.toList = {make_mail_address(std::nullopt, "luca@example.com")};
    to_luca.ccList = {make_mail_address(std::string("Pia"), "pia@Studio.IT"), make_mail_address(std::nullopt, "nodomain")};
    ASSERT_TRUE(store->upsert_messages({from_luca, again, robot, own, to_luca}));

    // The typed text is trimmed and matched without regard to letter case, and the address comes
    // back in lower case.
    auto suggestions = *store->suggest_contacts("  LUC ", 10);
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0], make_mail_address(std::string("Luca"), "luca@example.com"));
    // An underscore does not stand for an arbitrary character, so "l_ca" finds nothing, while
    // "lu%ca" still finds Luca.
    EXPECT_TRUE(store->suggest_contacts("l_ca", 10)->empty());
    EXPECT_EQ(store->suggest_contacts("lu%ca", 10)->size(), 1u);
    EXPECT_TRUE(store->suggest_contacts("   ", 10)->empty());

    // A negative number of days gives an empty list, not an error.
    auto awaiting = *store->awaiting_reply_messages(-5, 10);
    EXPECT_TRUE(awaiting.empty());
    awaiting = *store->awaiting_reply_messages(1, 10);
    ASSERT_EQ(awaiting.size(), 2u);
    EXPECT_EQ(store->awaiting_reply_messages(1, 1)->size(), 1u);
    // A day has 86,400,000 milliseconds, so 106,751,991,167 days is the largest number that still
    // fits a signed 64-bit millisecond count. One day more fails as a number of days. The largest
    // value passes that check and fails afterwards, when the date it leads to is out of range.
    EXPECT_EQ(store->awaiting_reply_messages(106'751'991'168, 1).error().full(), "Invalid days");
    EXPECT_EQ(store->awaiting_reply_messages(106'751'991'167, 1).error().full(), "Invalid date range");

    // Domains come from To and Cc recipients of sent mail in lower case, and "nodomain" adds none.
    EXPECT_EQ(*store->sent_recipient_domains(), (std::set<std::string>{"example.com", "studio.it"}));
    auto context = *store->load_task_score_context(utc_now(), std::nullopt);
    // The Cc recipient has no entry here, although its domain appears in the set above. The To
    // address counts once.
    EXPECT_EQ(context.sentCounts, (std::map<std::string, std::uint64_t>{{"luca@example.com", 1}}));
}

}  // namespace
}  // namespace quillery
