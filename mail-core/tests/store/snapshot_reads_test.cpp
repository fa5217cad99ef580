// The reads the data snapshot makes after every job take shortcuts: counts
// through the indexes over unread rows, the awaiting-reply count from the
// senders alone, tasks and recipient domains kept from the last read. Each
// must give what the full read gives, also after the store changed.
#include <gtest/gtest.h>

#include "store_builders.h"

namespace quillery {
namespace {

using testing::exec;
using testing::make_folder;
using testing::make_message;
using testing::StoreWithAccount;

// Dates the rows from the present moment, since the awaiting-reply reads are given a span in days
// and not a date.
std::string hours_ago(int hours) { return format_store_datetime(utc_now() - std::chrono::hours(hours)); }

// Compares the count with the length of the list for the same days and limit, so the two reads
// must agree on which rows qualify and also on where the limit cuts them off. The senders mix
// ordinary people, automated addresses in varying case, and the account's own address in capitals.
TEST(SnapshotReads, AwaitingReplyCountIsTheLengthOfTheList) {
    StoreWithAccount store;
    std::vector<MailMessage> inbox;
    const std::vector<std::string> senders = {"anna@example.com", "noreply@shop.it", "ME@EXAMPLE.COM",
                                              "Info@negozio.it",  "luca@example.com", "NewsLetter@x.it"};
    // Sixty messages, five hours apart, reach back 295 hours, a little over twelve days. Spans of
    // 1 and 2 days therefore fall inside the data, while 30 days lies beyond the oldest message.
    for (int i = 0; i < 60; ++i) {
        auto m = make_message(store.inbox, i, "ciao", hours_ago(i * 5));
        m.fromAddress = senders[static_cast<std::size_t>(i) % senders.size()];
        // Seven shares no factor with the six senders, so the answered flag moves on through them:
        // rows 0, 7, 14, 21, 28 and 35 hit senders 0 to 5 in turn.
        m.isAnswered = i % 7 == 0;
        inbox.push_back(m);
    }
    ASSERT_TRUE(store->upsert_messages(inbox));
    for (std::int64_t days : {-3, 0, 1, 2, 30}) {
        // Limit 0 asks for nothing and 500 exceeds the sixty rows, so both the cut-off and the
        // uncut count are compared.
        for (std::uint64_t limit : {0ull, 1ull, 2ull, 5ull, 500ull}) {
            auto list = store->awaiting_reply_messages(days, limit);
            auto count = store->awaiting_reply_count(days, limit);
            ASSERT_TRUE(list && count);
            EXPECT_EQ(*count, list->size()) << days << " days, limit " << limit;
        }
    }
    // This many days, expressed in milliseconds, is just past what a signed 64-bit integer holds,
    // while one day fewer still fits. The count must answer with an error here and not with a
    // wrapped-around span.
    EXPECT_EQ(store->awaiting_reply_count(106'751'991'168, 5).error().full(), "Invalid days");
}

// Unread counts read the index over unread rows; a flag stored as another
// number than 0 or 1 counts as the table says.
TEST(SnapshotReads, UnreadCountsReadTheIndexAsTheTable) {
    StoreWithAccount store;
    ASSERT_TRUE(store->upsert_account(testing::make_account("a2", "two@example.com")));
    const Folder other = make_folder("a2-inbox", "a2");
    ASSERT_TRUE(store->upsert_folders({other}));
    ASSERT_TRUE(store->upsert_label(MailLabel{"l1", "Lavoro", "#4C6FFF", "", 0}));
    std::vector<MailMessage> messages;
    for (int i = 0; i < 40; ++i) {
        // Rows rotate through the inbox of a2, the inbox of a1 and the sent folder of a1. The sent
        // third has unread rows too, which an inbox count has to leave out.
        auto m = make_message(i % 3 == 0 ? other : (i % 3 == 1 ? store.inbox : store.sent), i, "x");
        // Every fourth row is unread: 0, 12, 24 and 36 in the a2 inbox, 4, 16 and 28 in the a1
        // inbox, and 8, 20 and 32 in sent.
        m.isSeen = i % 4 != 0;
        // Without a message id, labels are tied to the row by a key made from its own id, so the
        // labelled set holds both kinds of key.
        if (i % 5 == 0) m.messageId.reset();
        messages.push_back(m);
    }
    ASSERT_TRUE(store->upsert_messages(messages));
    // Labels rows 0 to 19, which leaves unread inbox rows both with and without the label.
    ASSERT_TRUE(store->set_label_on_messages({messages.begin(), messages.begin() + 20}, "l1", true, LabelSource::user));
    // Rows 0 and 4 were unread inbox rows, one per account, and must leave the counts once marked
    // seen. That leaves 12, 24 and 36 for a2, and 16 and 28 for a1.
    ASSERT_TRUE(store->set_flag_on_messages(FlagColumn::seen, true, {messages[0].id, messages[4].id}));
    ASSERT_TRUE(exec(*store, "UPDATE message SET isSeen=2 WHERE id=?", {sql::text(messages[8].id)}));
    // NOT INDEXED forbids SQLite any index on the table, so this reference count comes from the
    // rows themselves and cannot share a mistake with an index the tested reads use.
    const auto table_count = [&](const std::string& account) {
        return testing::count_of(*store, "SELECT COUNT(*) FROM message NOT INDEXED WHERE folderRole='inbox' AND isSeen=0 "
                                         "AND accountId=?",
                                 {sql::text(account)});
    };
    auto by_account = *store->unread_counts_by_account(FolderRole::inbox);
    EXPECT_EQ(by_account["a1"], table_count("a1"));
    EXPECT_EQ(by_account["a2"], table_count("a2"));
    EXPECT_EQ(*store->count_unread(std::string("a2"), FolderRole::inbox), table_count("a2"));
    // With no account given, the count spans both accounts and must equal the sum of their table
    // counts.
    EXPECT_EQ(*store->count_unread(std::nullopt, FolderRole::inbox), table_count("a1") + table_count("a2"));
    // The join rebuilds the label key by hand: the message id, or 'id:' and the row id when that
    // is null or empty. Of the labelled rows, 12 and 16 are still unread in an inbox.
    EXPECT_EQ(static_cast<std::int64_t>((*store->unread_counts_by_label())["l1"]),
              testing::count_of(*store,
                                "SELECT COUNT(*) FROM message NOT INDEXED JOIN messageLabel ml ON ml.accountId="
                                "message.accountId AND ml.messageKey=coalesce(nullif(message.messageId,''),'id:'||"
                                "message.id) WHERE message.folderRole='inbox' AND message.isSeen=0"));
}

TEST(SnapshotReads, TasksReadAgainEqualAFreshRead) {
    StoreWithAccount store;
    std::vector<TaskItem> tasks;
    for (int i = 0; i < 6; ++i) {
        TaskItem task;
        task.id = fmt::format("t{}", i);
        task.title = fmt::format("Compito {}", i);
        // Six tasks over four status values give 0, 1, 2, 3, 0, 1, so tasks in differing states go
        // through the reuse.
        task.status = static_cast<TaskStatus>(i % 4);
        task.labels = {"cliente"};
        task.createdAt = utc_now();
        task.createdBy = "Tu";
        ASSERT_TRUE(store->upsert_task(task));
        tasks.push_back(task);
    }
    RecordReuse<TaskItem> reuse;
    // Reads through the kept records first, then without them, and compares the whole results,
    // order included. A failed ASSERT here leaves the lambda but not the test.
    const auto same_as_fresh = [&] {
        auto again = store->load_tasks(true, reuse);
        auto fresh = store->load_tasks(true);
        ASSERT_TRUE(again && fresh);
        EXPECT_EQ(*again, *fresh);
    };
    // The first call fills the empty reuse; the second reads with nothing changed in between.
    same_as_fresh();
    same_as_fresh();
    tasks[1].title = "Rinominato";
    tasks[2].status = TaskStatus::done;
    // The edits reach the store by different ways: two upserts, a delete, and a direct SQL update
    // that bypasses the archive's own operations. Kept records must notice them all.
    ASSERT_TRUE(store->upsert_task(tasks[1]));
    ASSERT_TRUE(store->upsert_task(tasks[2]));
    ASSERT_TRUE(store->delete_task("t4"));
    // A write that keeps every value but one the record reads (its labels).
    ASSERT_TRUE(exec(*store, "UPDATE task SET labels='[\"fattura\"]' WHERE id='t5'"));
    same_as_fresh();
    // The record of the deleted t4 has to leave the reuse as well, or kept records would pile up
    // with deletions.
    EXPECT_EQ(reuse.by_id.size(), store->load_tasks(true)->size());
}

TEST(SnapshotReads, RecipientDomainsFollowTheSentMail) {
    StoreWithAccount store;
    const Folder archive = make_folder("a1-archive", "a1", FolderRole::archive);
    ASSERT_TRUE(store->upsert_folders({archive}));
    RecipientDomainReuse reuse;
    // One reuse lives through the whole test, so a stale domain from an earlier step would show up
    // in a later comparison; the step name says where.
    const auto same_as_fresh = [&](const char* step) {
        auto kept = store->sent_recipient_domains(reuse);
        auto fresh = store->sent_recipient_domains();
        ASSERT_TRUE(kept && fresh) << step;
        EXPECT_EQ(*kept, *fresh) << step;
    };
    // A higher minute means a newer message, whatever its uid or the order of insertion. Calling
    // it again with the same arguments builds the same id, which the moves below rely on.
    const auto sent = [&](int uid, const std::string& to, const std::string& cc, int minutes) {
        auto m = make_message(store.sent, uid, "inviato", "2024-05-01 10:00:00.000");
        m.date += std::chrono::minutes(minutes);
        m.toList = {make_mail_address(std::nullopt, to)};
        if (!cc.empty()) m.ccList = {make_mail_address(std::nullopt, cc)};
        return m;
    };
    same_as_fresh("empty");
    std::vector<MailMessage> batch;
    // One message a minute over seven domains in mixed case, enough to fill the newest 5000
    // exactly.
    for (int i = 0; i < 5000; ++i) batch.push_back(sent(i, fmt::format("p{}@Dominio{}.IT", i, i % 7), "", i));
    batch.push_back(sent(5000, "senza-chiocciola", "c@copia.it", -10));  // the oldest: not among the newest 5000
    ASSERT_TRUE(store->upsert_messages(batch));
    same_as_fresh("filled");
    // The old message was inserted last, so a read that took the latest rows by insertion and not
    // by date would wrongly include its domain.
    EXPECT_FALSE(store->sent_recipient_domains(reuse)->contains("copia.it"));
    same_as_fresh("unchanged");

    // A newer message pushes the oldest out; a received one changes nothing.
    ASSERT_TRUE(store->upsert_messages({sent(6000, "x@nuovo.it", "y@copia.it", 9000)}));
    ASSERT_TRUE(store->upsert_messages({make_message(store.inbox, 1, "ricevuto")}));
    same_as_fresh("newer");
    // The newest moves away (its row goes and a copy comes with a new rowid), and back.
    auto moved = sent(6000, "x@nuovo.it", "y@copia.it", 9000);
    auto away = moved;
    away.id = "a1-archive|6000";
    away.folderId = archive.id;
    away.folderRole = FolderRole::archive;
    // The copy in the archive keeps its date and recipients but is no longer sent mail, so the
    // window must reach back to the oldest message again.
    ASSERT_TRUE(store->move_messages({moved.id}, {away}));
    same_as_fresh("moved away");
    ASSERT_TRUE(store->move_messages({away.id}, {moved}));
    same_as_fresh("moved back");
    // The newest row is deleted and its rowid taken by a new message.
    ASSERT_TRUE(store->delete_messages({moved.id}));
    // The move back had given the deleted row the highest rowid, which is why the next insert can
    // take it. A reuse that recognised rows by rowid alone would keep the old domains.
    ASSERT_TRUE(store->upsert_messages({sent(7000, "z@riuso.it", "", 9001)}));
    same_as_fresh("rowid taken again");
    EXPECT_TRUE(store->sent_recipient_domains(reuse)->contains("riuso.it"));
}

}  // namespace
}  // namespace quillery
