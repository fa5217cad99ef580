// Another program (the MCP server, the importer, a newer version) may change
// the schema while this connection is open; the next statement must still see
// the tables.
#include <gtest/gtest.h>

#include "store/mail_archive.h"
#include "store/sqlite_connection.h"
#include "store_builders.h"
#include "store_fixture.h"

namespace quillery {
namespace {

TEST(SchemaChange, WritesAfterAnotherConnectionAddedATrigger) {
    testing::TempDir dir;
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(store) << store.error().full();
    ASSERT_TRUE(store->upsert_account(testing::make_account("a1")));

    auto other = sql::Connection::open((dir / "mail.sqlite").string(), 0x6);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute_batch(
        "CREATE TRIGGER keep_accounts BEFORE DELETE ON account BEGIN SELECT RAISE(ABORT, 'kept'); END;"));

    // The deletion reaches the messages and their full-text index through the
    // cascade; preparing it on the stale schema once failed with "no such table".
    auto deleted = store->delete_account("a1");
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().full(), "kept");
}

}  // namespace
}  // namespace quillery
