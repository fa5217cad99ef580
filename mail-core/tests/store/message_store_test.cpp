/*
 * Drives the store's message writes, queries and filters, then checks them by reading records back
 * and by running raw SQL on the tables. Tests that touch data build their own StoreWithAccount,
 * which supplies account `a1` with the folders `a1-inbox` and `a1-sent`. Message ids here join
 * folder id and uid with a bar, which is why literals such as `a1-inbox|1` find rows built by
 * make_message. Calls return a value or an error; single-row lookups put an optional inside that,
 * so `**` unwraps both and a missing row is not an error.
 */
#include <gtest/gtest.h>

#include "filter/filter_sql.h"
#include "store_builders.h"

namespace quillery {
namespace {

using testing::count_of;
using testing::exec;
using testing::make_message;
using testing::StoreWithAccount;
using testing::text_of;

// The second upsert meets a stored id, so it moves isFlagged and ignores the new subject. The body
// must survive too: `again` is copied from the local `message`, which save_message_body did not
// touch.
TEST(MessageWrites, KnownIdsTakeOnlyTheFlags) {
    StoreWithAccount store;
    auto message = make_message(store.inbox, 1, "Originale");
    ASSERT_TRUE(store->upsert_messages({message}));
    ASSERT_TRUE(store->save_message_body(message.id, std::string("Corpo"), std::nullopt, {}));
    auto again = message;
    again.subject = "Cambiato";
    again.isFlagged = true;
    ASSERT_TRUE(store->upsert_messages({again}));
    auto stored = **store->message_by_id(message.id);
    EXPECT_EQ(stored.subject, "Originale");
    EXPECT_TRUE(stored.isFlagged);
    EXPECT_TRUE(stored.bodyFetched);
    EXPECT_EQ(stored.textBody, std::optional<std::string>("Corpo"));
    // An empty batch counts as success.
    ASSERT_TRUE(store->upsert_messages({}));
}

// The valid message comes first, so committing row by row would leave it behind. A count of 0
// shows that the failure of the second message undoes the first as well.
TEST(MessageWrites, OneBadMessageLeavesNoneOfTheBatch) {
    StoreWithAccount store;
    auto good = make_message(store.inbox, 1, "ok");
    auto orphan = make_message(testing::make_folder("missing", "a1"), 2, "no folder");
    EXPECT_FALSE(store->upsert_messages({good, orphan}));
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM message"), 0);
}

// A batch spans several multi-row statements; a repeated id inside it and a
// second write of stored ids only move the flags, and the full-text index
// keeps one entry per row.
TEST(MessageWrites, LargeBatchesKeepTheIndexAndTheRowsAsWritten) {
    StoreWithAccount store;
    std::vector<MailMessage> batch;
    for (int uid = 1; uid <= 45; ++uid) {
        auto m = make_message(store.inbox, uid, fmt::format("fattura {}", uid), "2024-05-01 10:00:00.125");
        // A different minute for each uid fixes the date order: uid 45 is newest, so load_messages
        // must return the batch reversed.
        m.date += std::chrono::minutes(uid);
        m.toList = {make_mail_address(std::string("Bruno"), "bruno@example.com")};
        m.ccList = {make_mail_address(std::nullopt, "carla@example.com")};
        m.attachments = {AttachmentInfo{"2", "conto.pdf", "application/pdf", 1234}};
        // Optional fields are set in some rows and empty in others, so null and text values have
        // to mix within one batch.
        m.inReplyTo = uid % 2 == 0 ? std::optional<std::string>("<x@example.com>") : std::nullopt;
        m.fromName = uid % 3 == 0 ? std::optional<std::string>() : m.fromName;
        m.isSeen = uid % 4 == 0;
        batch.push_back(m);
    }
    // Index 40 is uid 41. Its repeat comes last in the same batch, so the row keeps the subject
    // `fattura 41` and gains only the flag. The expected list is adjusted to that by dropping the
    // repeat and setting the flag.
    auto repeated = batch[40];
    repeated.subject = "altro";
    repeated.isFlagged = true;
    batch.push_back(repeated);
    ASSERT_TRUE(store->upsert_messages(batch));
    batch.pop_back();
    batch[40].isFlagged = true;

    MessageQuery all;
    all.folderId = store.inbox.id;
    auto loaded = store->load_messages(all);
    ASSERT_TRUE(loaded) << loaded.error().full();
    std::vector<MailMessage> newest_first(batch.rbegin(), batch.rend());
    EXPECT_EQ(*loaded, newest_first);

    // Seen starts on uids 4, 8 and so on up to 44, which is 11 rows. Flipping the whole batch
    // therefore leaves 45 - 11 = 34 seen.
    for (auto& m : batch) m.isSeen = !m.isSeen;
    ASSERT_TRUE(store->upsert_messages(batch));
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM message WHERE isSeen=1"), 45 - 11);
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM messageFts WHERE messageFts MATCH 'fattura'"), 45);
    // This INSERT adds no text: it is a full-text command that makes the index check itself, and
    // it fails if the index is inconsistent.
    EXPECT_TRUE(exec(*store, "INSERT INTO messageFts(messageFts) VALUES('integrity-check')"));
}

// Rows the direct reader does not take read as the record mapping reads them.
TEST(MessageQueries, UnusualRowsReadThroughTheRecordMapping) {
    StoreWithAccount store;
    ASSERT_TRUE(store->upsert_messages({make_message(store.inbox, 1, "uno")}));
    // The entry has no name and one unknown key. It must still read, with the name as nullopt and
    // the extra key ignored.
    ASSERT_TRUE(exec(*store, "UPDATE message SET toList='[{\"address\":\"a@b.it\",\"extra\":1}]'"));
    auto read = store->message_by_id("a1-inbox|1");
    ASSERT_TRUE(read && *read) << read.error().full();
    EXPECT_EQ((*read)->toList, std::vector<MailAddress>{make_mail_address(std::nullopt, "a@b.it")});

    // SQLite accepts text in this column, so the UPDATE succeeds and the mismatch surfaces only
    // when the row is decoded.
    ASSERT_TRUE(exec(*store, "UPDATE message SET uid='sette'"));
    auto bad = store->message_by_id("a1-inbox|1");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().full().find("Decode message record"), std::string::npos) << bad.error().full();
}

// A copy that cannot be stored must leave the original in place, or the message would be lost.
// When the copy can be stored, the old id disappears and only the new row remains.
TEST(MessageWrites, MoveIsOneTransaction) {
    StoreWithAccount store;
    auto message = make_message(store.inbox, 1, "Da spostare");
    ASSERT_TRUE(store->upsert_messages({message}));
    auto copy = message;
    copy.id = "missing|1";
    copy.folderId = "missing";
    EXPECT_FALSE(store->move_messages({message.id}, {copy}));
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM message WHERE id=?", {sql::text(message.id)}), 1);

    copy = message;
    copy.id = "a1-sent|1";
    copy.folderId = "a1-sent";
    // The message row holds folderRole besides folderId, so a moved copy has to change both.
    copy.folderRole = FolderRole::sent;
    ASSERT_TRUE(store->move_messages({message.id}, {copy}));
    EXPECT_EQ(text_of(*store, "SELECT group_concat(id) FROM message"), "a1-sent|1");
}

// An empty text body falls back to the HTML for the snippet, giving `Ciao Anna` without tags. For
// uid 2 the markup sits in the text part and is stripped there too.
TEST(MessageWrites, BodySnippetAndAttachments) {
    StoreWithAccount store;
    ASSERT_TRUE(store->upsert_messages({make_message(store.inbox, 1, "a"), make_message(store.inbox, 2, "b")}));
    ASSERT_TRUE(store->save_message_body("a1-inbox|1", std::string(""), std::string("<p>Ciao <b>Anna</b></p>"), {}));
    // In SQL, `||` with a NULL operand gives NULL, so this match also shows that none of the three
    // columns is NULL.
    EXPECT_EQ(text_of(*store, "SELECT snippet||'/'||attachments||'/'||hasAttachments FROM message WHERE uid=1"),
              "Ciao Anna/[]/0");
    AttachmentInfo file{"2", "fattura.pdf", "application/pdf", 100};
    ASSERT_TRUE(store->save_message_body("a1-inbox|2", std::string("<p>Testo</p>"), std::nullopt, {file}));
    auto stored = **store->message_by_id("a1-inbox|2");
    EXPECT_EQ(stored.snippet, "Testo");
    EXPECT_TRUE(stored.hasAttachments);
    EXPECT_EQ(stored.attachments, std::vector<AttachmentInfo>{file});
}

TEST(MessageWrites, ServerFlagsVanishedUidsFlagsAndCounts) {
    StoreWithAccount store;
    std::vector<MailMessage> messages;
    for (int uid = 1; uid <= 5; ++uid) messages.push_back(make_message(store.inbox, uid, "m"));
    ASSERT_TRUE(store->upsert_messages(messages));
    // Uid 99 has no row: the call still succeeds and inserts nothing.
    ASSERT_TRUE(store->apply_server_flags("a1-inbox", {{1, {true, false, false}}, {99, {true, true, true}}}));
    // Uids 1 and 2 stay although unlisted, because they lie below the bound 3. From 3 up, only
    // listed uids stay, so 4 and 5 go.
    ASSERT_TRUE(store->remove_vanished_messages("a1-inbox", {3}, 3));
    EXPECT_EQ(text_of(*store, "SELECT group_concat(uid) FROM (SELECT uid FROM message ORDER BY uid)"), "1,2,3");
    ASSERT_TRUE(store->set_flag_on_messages(FlagColumn::flagged, true, {"a1-inbox|2"}));
    // Three rows remain and uid 1 was marked seen above, which leaves 2 unread. recount_folder
    // must later write the same figures to the folder row as `2/3`.
    EXPECT_EQ(*store->count_unread(std::nullopt, FolderRole::inbox), 2);
    EXPECT_EQ(*store->count_unread(std::string("other"), FolderRole::inbox), 0);
    EXPECT_EQ(*store->count_inbox_since(std::nullopt, testing::at("2024-05-01 10:00:00")), 3);
    EXPECT_EQ(count_of(*store, "SELECT COUNT(*) FROM message WHERE isFlagged=1"), 1);
    ASSERT_TRUE(store->recount_folder("a1-inbox"));
    EXPECT_EQ(text_of(*store, "SELECT unreadCount||'/'||totalCount FROM folder WHERE id='a1-inbox'"), "2/3");
}

// The leading `1` lets each condition be appended with AND. An empty account set becomes `0`,
// which matches nothing, and a folder id makes the role irrelevant. An explicit role likewise
// overrides excludeTrashJunk, so asking for junk still works.
TEST(MessageQueries, QueryTextFollowsPlaceRules) {
    MessageQuery query;
    query.accountIds = IdSet{};
    query.folderId = "f";
    query.role = FolderRole::sent;
    EXPECT_EQ(message_query_sql(query).sql, "SELECT * FROM message WHERE 1 AND 0 AND folderId=?");
    query = MessageQuery{};
    query.role = FolderRole::junk;
    query.excludeTrashJunk = true;
    query.unreadOnly = query.flaggedOnly = query.withAttachments = true;
    auto built = message_query_sql(query);
    EXPECT_EQ(built.sql,
              "SELECT * FROM message WHERE 1 AND folderRole=? AND isSeen=0 AND isFlagged=1 AND hasAttachments=1");
    EXPECT_EQ(built.params, sql::Params{sql::text("junk")});
}

TEST(MessageQueries, LoadFindAndLookups) {
    StoreWithAccount store;
    auto invoice = make_message(store.inbox, 1, "Fattura marzo 2024", "2024-03-01 09:00:00.000");
    auto meeting = make_message(store.inbox, 2, "Riunione città", "2024-04-01 09:00:00.000");
    auto sent = make_message(store.sent, 3, "Risposta", "2024-04-02 09:00:00.000");
    sent.bodyFetched = true;
    ASSERT_TRUE(store->upsert_messages({invoice, meeting, sent}));

    MessageQuery all;
    all.limit = 2;
    auto newest = store->load_messages(all);
    ASSERT_TRUE(newest) << newest.error().full();
    ASSERT_EQ(newest->size(), 2u);
    EXPECT_EQ((*newest)[0].id, sent.id);
    // A limit of 0 means no rows, not an unlimited query.
    all.limit = 0;
    EXPECT_TRUE(store->load_messages(all)->empty());

    // `fatt` matches Fattura as a prefix, and the hyphen in `marzo-2024` does not stop it from
    // matching `marzo 2024`.
    auto found = store->find_messages("fatt marzo-2024", std::nullopt, 7);
    ASSERT_TRUE(found) << found.error().full();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].id, invoice.id);
    EXPECT_EQ(store->find_messages("città", std::nullopt, 7)->size(), 1u);
    // Input with nothing but punctuation yields an empty list instead of a full-text syntax error;
    // quotes around a word are harmless as well.
    EXPECT_TRUE(store->find_messages(" ,;' ", std::nullopt, 7)->empty());
    EXPECT_TRUE(store->find_messages("fattura", IdSet{}, 7)->empty());
    EXPECT_EQ(store->find_messages("\"fattura\"", IdSet{"a1"}, 7)->size(), 1u);

    // Only the sent message was inserted with bodyFetched set, so it is the one with a body and
    // the two inbox messages are without.
    EXPECT_EQ(store->messages_with_body(std::nullopt, 10)->size(), 1u);
    EXPECT_EQ(store->messages_without_body("a1-inbox", 10)->size(), 2u);
    EXPECT_EQ((*store->message_by_message_id("a1", *invoice.messageId))->id, invoice.id);
    EXPECT_FALSE(*store->message_by_id("nothing"));
}

// The list holds 1200 real ids, one unknown id and 40000 repeats, 41201 in all, more than SQLite's
// default of 32766 variables per statement.
TEST(MessageQueries, FilterIdsAreBatchedUnderTheVariableLimit) {
    StoreWithAccount store;
    std::vector<MailMessage> messages;
    std::vector<std::string> ids;
    for (int uid = 1; uid <= 1200; ++uid) {
        messages.push_back(make_message(store.inbox, uid, uid % 2 ? "alfa" : "beta"));
        ids.push_back(messages.back().id);
    }
    ids.push_back("unknown");
    for (int i = 0; i < 40000; ++i) ids.push_back(ids[static_cast<std::size_t>(i) % 1200]);
    ASSERT_TRUE(store->upsert_messages(messages));
    MessageFilter filter;
    filter.subject = " alfa ";
    auto matched = store->filter_message_ids(ids, filter);
    ASSERT_TRUE(matched) << matched.error().full();
    // Odd uids carry `alfa`, hence 600 matches once the blanks around the filter text are trimmed.
    // The empty filter returns 1200: repeats collapse, even across batches, and the unknown id
    // drops out.
    EXPECT_EQ(matched->size(), 600u);
    EXPECT_EQ(store->filter_message_ids(ids, MessageFilter{})->size(), 1200u);
    EXPECT_TRUE(store->filter_message_ids({}, filter)->empty());
}

}  // namespace
}  // namespace quillery
