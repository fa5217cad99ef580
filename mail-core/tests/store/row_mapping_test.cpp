/*
 * Checks how records become table rows and come back, using store calls where they suffice and
 * StoreProbe to reach the connection for the mapping functions themselves. Raw SQL plants values
 * that the store would not write, and the reads must then convert them or fail with an error
 * naming the column or the table.
 */
#include <gtest/gtest.h>

#include "store/record_readers.h"
#include "store/row_mapping.h"
#include "store_builders.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

using testing::count_of;
using testing::exec;
using testing::StoreWithAccount;
using testing::text_of;

// An unchanged rowid proves a true update. INSERT OR REPLACE would delete the row and insert
// another, which could get a new rowid.
TEST(RowMapping, FolderUpsertUpdatesInPlaceKeepingTheRowid) {
    StoreWithAccount store;
    const auto rowid = count_of(*store, "SELECT rowid FROM folder WHERE id='a1-inbox'");
    Folder changed = store.inbox;
    changed.unreadCount = 7;
    ASSERT_TRUE(store->upsert_folder(changed));
    EXPECT_EQ(count_of(*store, "SELECT rowid FROM folder WHERE id='a1-inbox'"), rowid);
    EXPECT_EQ(count_of(*store, "SELECT unreadCount FROM folder WHERE id='a1-inbox'"), 7);
}

TEST(RowMapping, AccountJsonColumnAndTimesRoundTrip) {
    StoreWithAccount store;
    auto account = testing::make_account("a2");
    ASSERT_TRUE(store->upsert_account(account));
    // An unset signature is stored as NULL, a set one as JSON object text. Times are stored in UTC
    // with a blank and milliseconds, so the `T...Z` input comes back as `10:00:00.000`.
    EXPECT_EQ(count_of(*store, "SELECT signatureConfig IS NULL FROM account WHERE id='a2'"), 1);
    account.signatureConfig = AccountSignature{};
    account.lastSyncAt = testing::at("2024-05-01T10:00:00Z");
    ASSERT_TRUE(store->upsert_account(account));
    EXPECT_EQ(text_of(*store, "SELECT lastSyncAt FROM account WHERE id='a2'"), "2024-05-01 10:00:00.000");
    EXPECT_EQ(text_of(*store, "SELECT substr(signatureConfig,1,1) FROM account WHERE id='a2'"), "{");
    auto read = store->account_by_id("a2");
    ASSERT_TRUE(read && *read) << (read ? "" : read.error().full());
    EXPECT_EQ(**read, account);
}

TEST(RowMapping, MessageColumnKindsOnReading) {
    StoreWithAccount store;
    auto message = testing::make_message(store.inbox, 1, "Fattura");
    message.date = testing::at("2024-05-01 10:00:00.250");
    ASSERT_TRUE(store->upsert_messages({message}));
    EXPECT_EQ(text_of(*store, "SELECT toList FROM message"), "[]");
    EXPECT_EQ(text_of(*store, "SELECT date FROM message"), "2024-05-01 10:00:00.250");
    // Any nonzero number should read as true, so 2 gives the same record as 1.
    ASSERT_TRUE(exec(*store, "UPDATE message SET isSeen=2"));
    auto read = store->message_by_id(message.id);
    ASSERT_TRUE(read && *read);
    EXPECT_TRUE((*read)->isSeen);
    message.isSeen = true;
    EXPECT_EQ(**read, message);

    // Kinds are looked up by exact column name: `date` is converted from 12:00 at +02:00 to
    // 10:00Z, while `Date` stays plain text. The expected text also fixes column order, since
    // sorted keys would put `Date` first.
    auto rows = StoreProbe::with_connection(*store, [](sql::Connection& c) {
        return query_json_rows(c, "SELECT '2024-05-01T12:00:00+02:00' AS date, 'x' AS Date", {}, tables::message.kinds);
    });
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0].dump(), R"({"date":"2024-05-01T10:00:00Z","Date":"x"})");
}

TEST(RowMapping, ReadFailuresNameTheColumnAndTheTable) {
    StoreWithAccount store;
    ASSERT_TRUE(store->upsert_messages({testing::make_message(store.inbox, 1, "x")}));
    ASSERT_TRUE(exec(*store, "UPDATE message SET date='yesterday'"));
    auto bad_date = store->message_by_id("a1-inbox|1");
    ASSERT_FALSE(bad_date);
    EXPECT_EQ(bad_date.error().message(), "Invalid date date");

    // The date is repaired first, so the role is the only bad value left. Role names are
    // case-sensitive, which makes `Inbox` unreadable.
    ASSERT_TRUE(exec(*store, "UPDATE message SET date='2024-05-01 10:00:00', folderRole='Inbox'"));
    auto bad_role = store->message_by_id("a1-inbox|1");
    ASSERT_FALSE(bad_role);
    EXPECT_EQ(bad_role.error().message(), "Decode message record");

    // 9e999 overflows a double to infinity, which JSON cannot represent.
    auto infinite = StoreProbe::with_connection(*store, [](sql::Connection& c) {
        return query_json_rows(c, "SELECT 9e999 AS sortOrder", {}, tables::task.kinds);
    });
    ASSERT_FALSE(infinite);
    EXPECT_EQ(infinite.error().full(), "Non-finite number sortOrder");
}

TEST(RowMapping, UpsertRefusesValuesItCannotStore) {
    StoreWithAccount store;
    // Passes raw JSON straight to the folder mapping, so shapes that a Folder struct could not
    // hold reach upsert_record.
    auto run = [&](const Json& object) {
        return StoreProbe::with_connection(*store, [&](sql::Connection& c) { return upsert_record(c, tables::folder, object); });
    };
    EXPECT_EQ(run(Json::array()).error().full(), "Expected a database record");
    EXPECT_EQ(run(Json{{"id", "f"}, {"path", Json::array()}}).error().full(), "Unsupported field path");
    auto bad_time = StoreProbe::with_connection(*store, [](sql::Connection& c) {
        return upsert_record(c, tables::task, Json{{"id", "t"}, {"dueDate", 5}});
    });
    EXPECT_EQ(bad_time.error().full(), "Invalid date field dueDate");
    // A huge unsigned value is stored as REAL.
    ASSERT_TRUE(run(Json{{"id", "big"}, {"accountId", "a1"}, {"path", "p"}, {"name", "n"}, {"role", "other"},
                         {"totalCount", std::uint64_t{18446744073709551615u}}}));
    // The value is 2^64 - 1, above the signed 64-bit maximum of SQLite integers, so REAL keeps its
    // size at the cost of exact digits.
    EXPECT_EQ(text_of(*store, "SELECT typeof(totalCount) FROM folder WHERE id='big'"), "real");
}

// Ids are bound in sorted order, one placeholder each. An empty set adds `0` and matches nothing,
// while nullopt adds no condition, so the two must not be confused. Quoting doubles an inner
// quote, which keeps it from ending the identifier.
TEST(RowMapping, InConditionAndIdentifierQuoting) {
    std::string sql;
    sql::Params params;
    append_in_condition(sql, params, "accountId", IdSet{"b", "a", "ab"});
    EXPECT_EQ(sql, " AND accountId IN (?,?,?)");
    EXPECT_EQ(params, (sql::Params{sql::text("a"), sql::text("ab"), sql::text("b")}));
    sql.clear();
    append_in_condition(sql, params, "accountId", IdSet{});
    EXPECT_EQ(sql, " AND 0");
    sql.clear();
    append_in_condition(sql, params, "accountId", std::nullopt);
    EXPECT_EQ(sql, "");
    EXPECT_EQ(quote_identifier("to"), "\"to\"");
    EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace quillery
