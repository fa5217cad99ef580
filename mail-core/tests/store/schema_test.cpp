/*
 * Checks the database schema that opening a mail archive leaves behind, for a new store and for
 * files stopped at an earlier migration. Upgrade tests build such a file with raw SQL, close that
 * connection, open the store so that the remaining migrations run, and then compare sqlite_master,
 * the recorded identifiers and sample rows with what was there before. The helpers reach the
 * store's own connection through StoreProbe, so they also work on memory stores. The remaining
 * tests cover the lock around that connection, the query helpers and closing a connection.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/mail_archive.h"
#include "store/migrations.h"
#include "store_fixture.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

using Objects = std::vector<std::pair<std::string, std::string>>;

// Lists objects as (type, name) pairs. In LIKE an underscore stands for exactly one character, so
// 'messageFts_%' drops the tables FTS5 keeps behind the index (messageFts_data and the like) but
// leaves messageFts itself. 'sqlite_%' drops the automatic indexes of primary keys.
Objects schema_objects(const MailArchive& store) {
    return *StoreProbe::with_connection(store, [](sql::Connection& c) -> Result<Objects> {
        auto st = c.prepare("SELECT type,name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                            "AND name NOT LIKE 'messageFts_%' ORDER BY type,name");
        Objects out;
        while (*st->step()) out.emplace_back(std::string(st->column_text(0)), std::string(st->column_text(1)));
        return out;
    });
}

// Gives the CREATE text SQLite stored for one object. A failed read, including a name that has no
// row, comes back as the error between angle brackets, so a comparison prints the reason instead
// of reading an empty result.
std::string object_sql(const MailArchive& store, const std::string& name) {
    auto sql = StoreProbe::with_connection(store, [&](sql::Connection& c) {
        return sql::query_text(c, "SELECT sql FROM sqlite_master WHERE name=?", {sql::text(name)});
    });
    return sql ? *sql : "<" + sql.error().full() + ">";
}

std::vector<std::string> applied(const MailArchive& store) {
    return *StoreProbe::with_connection(store, [](sql::Connection& c) -> Result<std::vector<std::string>> {
        // Row order is the order in which the identifiers were recorded. Sorting by text would put
        // v10 and v11 before v2.
        auto st = c.prepare("SELECT identifier FROM grdb_migrations ORDER BY rowid");
        std::vector<std::string> out;
        while (*st->step()) out.emplace_back(st->column_text(0));
        return out;
    });
}

// The order matters as well as the names: the tests compare this list with the identifiers in the
// order they were recorded. A new migration goes at the end.
const std::vector<std::string> all_ids = {"v1",        "v2-account-icon",  "v3-signature", "v4-tasks",
                                          "v5-labels", "v6-message-flags", "v7-outbox",    "v8-draft-format",
                                          "v9-outbox-accepted", "v10-unread-indexes", "v11-pending-sent-copies"};

TEST(Schema, NewDatabaseHasEveryObjectAndMigration) {
    auto store = open_memory_store();
    ASSERT_TRUE(store) << store.error().full();
    EXPECT_EQ(applied(*store), all_ids);
    // Must stay in the order of the query, by type and then by byte value of the name. A capital
    // letter sorts before an underscore, so messageLabel_label comes before
    // message_account_messageId.
    const Objects expected = {
        {"index", "folder_accountId"},       {"index", "messageLabel_label"},
        {"index", "message_account_messageId"}, {"index", "message_folder_date"},
        {"index", "message_folder_uid"},     {"index", "message_role_date"},
        {"index", "message_thread"},         {"index", "message_unread_counts"},
        {"index", "message_unread_date"},    {"index", "outbox_sendAt"},
        {"index", "task_sourceMessageId"},   {"index", "task_status"},
        {"table", "account"},                {"table", "agentAudit"},
        {"table", "agentDraft"},             {"table", "folder"},
        {"table", "grdb_migrations"},        {"table", "label"},
        {"table", "message"},                {"table", "messageFts"},
        {"table", "messageLabel"},           {"table", "outbox"},
        {"table", "pendingSentCopy"},
        {"table", "setting"},                {"table", "task"},
        {"table", "taskScan"},               {"trigger", "mail_desk_fts_delete"},
        {"trigger", "mail_desk_fts_insert"}, {"trigger", "mail_desk_fts_update"},
    };
    EXPECT_EQ(schema_objects(*store), expected);
}

// SQLite keeps the text of a CREATE statement as it was written, line breaks included, so even a
// change of spacing in a migration fails here. A column added by ALTER TABLE is appended before
// the closing parenthesis, which is why iconDomain and bodyFormat follow a line break and a comma.
TEST(Schema, StoredStatementTextsAreTheFileFormat) {
    auto store = open_memory_store();
    ASSERT_TRUE(store);
    EXPECT_EQ(object_sql(*store, "account"),
              "CREATE TABLE account (\n"
              " id TEXT PRIMARY KEY, displayName TEXT NOT NULL, email TEXT NOT NULL,\n"
              " senderName TEXT NOT NULL, provider TEXT NOT NULL, imapHost TEXT NOT NULL,\n"
              " imapPort INTEGER NOT NULL, smtpHost TEXT NOT NULL, smtpPort INTEGER NOT NULL,\n"
              " username TEXT NOT NULL, colorHex TEXT NOT NULL, signature TEXT NOT NULL DEFAULT '',\n"
              " sortOrder INTEGER NOT NULL DEFAULT 0, lastSyncAt DATETIME, lastError TEXT\n"
              ", iconDomain TEXT, signatureConfig TEXT)");
    EXPECT_EQ(object_sql(*store, "agentDraft"),
              "CREATE TABLE agentDraft (\n"
              " id TEXT PRIMARY KEY,accountId TEXT NOT NULL,\"to\" TEXT NOT NULL,cc TEXT NOT NULL,\n"
              " subject TEXT NOT NULL,body TEXT NOT NULL,inReplyToMessageId TEXT,agentName TEXT NOT NULL,\n"
              " createdAt DATETIME NOT NULL,status TEXT NOT NULL\n"
              ", bodyFormat TEXT)");
    // With content='message' the index holds no copy of the texts and reads them from message by
    // rowid. It therefore relies on the triggers to follow changes in that table.
    EXPECT_EQ(object_sql(*store, "messageFts"),
              "CREATE VIRTUAL TABLE messageFts USING fts5(subject,fromName,fromAddress,snippet,textBody,\n"
              " content='message',content_rowid='rowid',tokenize='unicode61')");
    // An external-content index can drop an entry only when given the values that were indexed, so
    // the trigger first sends 'delete' with the old texts and then inserts the new ones. IS NOT
    // also compares nulls, where <> would give null and skip the change. An update of isSeen alone
    // leaves the index untouched.
    EXPECT_EQ(object_sql(*store, "mail_desk_fts_update"),
              "CREATE TRIGGER mail_desk_fts_update\n"
              "AFTER UPDATE OF subject,fromName,fromAddress,snippet,textBody ON message\n"
              "WHEN old.subject IS NOT new.subject OR old.fromName IS NOT new.fromName\n"
              " OR old.fromAddress IS NOT new.fromAddress OR old.snippet IS NOT new.snippet\n"
              " OR old.textBody IS NOT new.textBody\n"
              "BEGIN\n"
              " INSERT INTO messageFts(messageFts,rowid,subject,fromName,fromAddress,snippet,textBody)\n"
              " VALUES('delete',old.rowid,old.subject,old.fromName,old.fromAddress,old.snippet,old.textBody);\n"
              " INSERT INTO messageFts(rowid,subject,fromName,fromAddress,snippet,textBody)\n"
              " VALUES(new.rowid,new.subject,new.fromName,new.fromAddress,new.snippet,new.textBody);\n"
              "END");
    EXPECT_EQ(object_sql(*store, "outbox_sendAt"), "CREATE INDEX outbox_sendAt ON outbox(status,sendAt)");
}

// Builds a file as an older program left it: only the first `count` migrations.
void write_old_database(const std::filesystem::path& path, std::size_t count, bool record_ids = true) {
    auto c = sql::Connection::open(path.string(), 0x6);
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // whatever file exists by then.
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->execute_batch("CREATE TABLE grdb_migrations(identifier TEXT NOT NULL PRIMARY KEY);"));
    // Runs the batches from the first one on, so a count of 5 leaves the file at v5. The count
    // must not exceed the number of migrations.
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(c->execute_batch(migrations()[i].batch));
        // Without the identifiers the file has the tables but no record of how they came about.
        if (record_ids) {
            ASSERT_TRUE(c->execute("INSERT INTO grdb_migrations VALUES(?)", {sql::text(migrations()[i].identifier)}));
        }
    }
}

TEST(Schema, OldFileGainsTheLaterMigrationsAndTheReplacedTrigger) {
    testing::TempDir dir;
    write_old_database(dir / "mail.sqlite", 5);
    {
        auto c = sql::Connection::open((dir / "mail.sqlite").string(), 0x6);
        // Identifiers this program doesn't know. 'V1' can stand beside 'v1' because the primary
        // key compares text by bytes, and it must not be taken for it.
        ASSERT_TRUE(c->execute("INSERT INTO grdb_migrations VALUES('v9-unknown'),('V1')"));
    }
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(store) << store.error().full();
    auto ids = applied(*store);
    // Five recorded by the helper, two unknown ones, and the six from v6 to v11: 5 + 2 + 6 = 13.
    // The unknown rows are kept, and v11 is last because it was recorded last.
    EXPECT_EQ(ids.size(), 13u);
    EXPECT_EQ(ids.back(), "v11-pending-sent-copies");
    EXPECT_NE(object_sql(*store, "mail_desk_fts_update").find("AFTER UPDATE OF subject"), std::string::npos);
    EXPECT_EQ(object_sql(*store, "message_folder_uid"), "CREATE INDEX message_folder_uid ON message(folderId,uid)");

    // Opening again changes nothing.
    auto again = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(again);
    EXPECT_EQ(applied(*again), ids);
}

// The outbox's acceptance mark arrives as a column of its own: every other
// object of an older file keeps its statement, and a stored row reads as it
// was, unaccepted.
TEST(Schema, TheAcceptanceMarkLeavesEveryStoredObjectAsItWas) {
    testing::TempDir dir;
    const auto path = dir / "mail.sqlite";
    // Eight migrations stop just before v9-outbox-accepted, so outbox still lacks the acceptedAt
    // column.
    write_old_database(path, 8);
    // One value for each of the eleven columns outbox has at v8, in table order. The INSERT names
    // no columns, so it fails if the table has one more or one fewer.
    const std::string row_values =
        "'o1','a1','2024-05-01 10:00:00.000',0,'failed','SMTP','2024-05-01 09:00:00.000','Oggetto','luca','{}','{}'";
    using Statements = std::map<std::string, std::string>;
    // Opens a connection of its own on each call and closes it on return, so it reads what is in
    // the file. Automatic indexes have no SQL text and are left out.
    auto statements = [&] {
        auto c = sql::Connection::open(path.string(), 0x6);
        auto st = c->prepare("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL");
        Statements out;
        while (*st->step()) out[std::string(st->column_text(0))] = std::string(st->column_text(1));
        return out;
    };
    {
        auto c = sql::Connection::open(path.string(), 0x6);
        ASSERT_TRUE(c->execute_batch("INSERT INTO outbox VALUES(" + row_values + ");"));
    }
    // Has to be read before the store opens, since opening runs the missing migrations.
    Statements before = statements();
    {
        auto store = open_store(path);
        ASSERT_TRUE(store) << store.error().full();
        const OutboxItem row = **store->outbox_item("o1");
        EXPECT_EQ(row.error, "SMTP");
        EXPECT_EQ(row.subject, "Oggetto");
        EXPECT_FALSE(row.acceptedAt);
    }
    Statements after = statements();
    std::string widened = before["outbox"];
    // Repeats on the old text what ALTER TABLE ADD COLUMN does to it: the new column goes before
    // the last closing parenthesis. rfind is needed because a column definition could hold
    // parentheses too.
    widened.insert(widened.rfind(')'), ", acceptedAt DATETIME");
    EXPECT_EQ(after["outbox"], widened);
    // The table was compared above with its new column, so it leaves both maps before the rest
    // must match exactly.
    after.erase("outbox");
    before.erase("outbox");
    // What the later migrations add: the unread indexes and the kept Sent copies.
    std::erase_if(after, [](const auto& object) {
        return object.first.starts_with("message_unread_") || object.first == "pendingSentCopy";
    });
    EXPECT_EQ(after, before);
}

// Every object and row of a file the first nine migrations left stays as it
// was; the last migration only adds its two indexes over unread rows.
TEST(Schema, UnreadIndexesLeaveEveryStoredObjectAsItIs) {
    testing::TempDir dir;
    write_old_database(dir / "mail.sqlite", 9);
    const auto describe = [](sql::Connection& c) {
        std::vector<std::string> out;
        // Joining a null with || gives null, and automatic indexes have a null sql. Without
        // coalesce their lines would lose type and name too.
        auto st = c.prepare("SELECT type||' '||name||' '||coalesce(sql,'') FROM sqlite_master ORDER BY name");
        while (*st->step()) out.emplace_back(st->column_text(0));
        // Turns a message into one line, such as "f|1Fattura0" for the unread one below, so a
        // changed subject, flag or row order shows up in the comparison.
        auto rows = c.prepare("SELECT id||subject||isSeen FROM message ORDER BY rowid");
        while (*rows->step()) out.emplace_back(rows->column_text(0));
        return out;
    };
    std::vector<std::string> before;
    {
        auto c = sql::Connection::open((dir / "mail.sqlite").string(), 0x6);
        ASSERT_TRUE(c->execute_batch(
            "INSERT INTO account(id,displayName,email,senderName,provider,imapHost,imapPort,smtpHost,smtpPort,"
            "username,colorHex) VALUES('a','A','a@x','A','custom','h',993,'h',465,'a','#000');"
            "INSERT INTO folder(id,accountId,path,name,role) VALUES('f','a','INBOX','Inbox','inbox');"
            "INSERT INTO message(id,accountId,folderId,folderRole,uid,threadKey,subject,fromAddress,toList,ccList,"
            "date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,bodyFetched) VALUES"
            "('f|1','a','f','inbox',1,'t1','Fattura','b@x','[]','[]','2024-05-01 10:00:00.000',0,0,0,0,'',0),"
            "('f|2','a','f','inbox',2,'t2','Riunione','b@x','[]','[]','2024-05-02 10:00:00.000',1,0,0,0,'',0);"));
        // Taken once the rows are in and before the store opens, so any difference later comes
        // from the migrations.
        before = describe(*c);
    }
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(store) << store.error().full();
    EXPECT_EQ(applied(*store), all_ids);
    auto after = *StoreProbe::with_connection(*store, [&](sql::Connection& c) -> Result<std::vector<std::string>> {
        return describe(c);
    });
    // The later migration's table of kept Sent copies goes as well.
    std::erase_if(after, [](const std::string& line) {
        // The second test finds the table's own line, "table pendingSentCopy ...". The third finds
        // the automatic index of its key, whose name has the form
        // sqlite_autoindex_pendingSentCopy_1.
        return line.starts_with("index message_unread_") || line.find(" pendingSentCopy") != std::string::npos ||
               line.find("_pendingSentCopy_") != std::string::npos;
    });
    EXPECT_EQ(after, before);
    // WHERE isSeen=0 makes this a partial index: it holds unread rows only, and SQLite can use it
    // just for queries whose conditions imply isSeen=0.
    EXPECT_EQ(object_sql(*store, "message_unread_counts"),
              "CREATE INDEX message_unread_counts ON message(folderRole,accountId,messageId,id) WHERE isSeen=0");
    EXPECT_EQ(object_sql(*store, "message_unread_date"),
              "CREATE INDEX message_unread_date ON message(date,folderRole,subject,fromAddress,fromName) WHERE isSeen=0");
    // Of the two rows stored above, f|1 has isSeen 0 and f|2 has 1, so one is unread.
    EXPECT_EQ(*store->count_unread(std::nullopt, FolderRole::inbox), 1);
}

TEST(Schema, MissingUpdateTriggerIsNotCreatedByTheFlagsMigration) {
    testing::TempDir dir;
    write_old_database(dir / "mail.sqlite", 5);
    {
        auto c = sql::Connection::open((dir / "mail.sqlite").string(), 0x6);
        ASSERT_TRUE(c->execute_batch("DROP TRIGGER mail_desk_fts_update;"));
    }
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(store) << store.error().full();
    // A leading "<" is how object_sql reports a failed read, here because the name has no row.
    // Opening succeeds and the dropped trigger stays absent.
    EXPECT_EQ(object_sql(*store, "mail_desk_fts_update").rfind("<", 0), 0u);
}

TEST(Schema, TablesWithoutRecordedMigrationsFailWithTheMigrationContext) {
    testing::TempDir dir;
    // Leaves the tables of v1 with an empty grdb_migrations, so opening starts again at v1 and its
    // CREATE TABLE meets the existing account table.
    write_old_database(dir / "mail.sqlite", 1, false);
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().full(), "Migration v1: table account already exists");
    auto c = sql::Connection::open((dir / "mail.sqlite").string(), 0x6);
    // The failed migration must not be recorded as applied.
    EXPECT_EQ(*sql::query_count(*c, "SELECT COUNT(*) FROM grdb_migrations", {}), 0);
}

TEST(Schema, MemoryStoresAreIndependent) {
    auto a = open_memory_store();
    auto b = open_memory_store();
    ASSERT_TRUE(a && b);
    // The row goes into the first store while both are open; a shared memory database would show
    // it in the second.
    ASSERT_TRUE(StoreProbe::with_connection(*a, [](sql::Connection& c) { return c.execute("INSERT INTO setting VALUES('k','v')"); }));
    auto count = StoreProbe::with_connection(*b,
        [](sql::Connection& c) { return sql::query_count(c, "SELECT COUNT(*) FROM setting", {}); });
    EXPECT_EQ(*count, 0);
}

TEST(Schema, ExceptionWhileHoldingTheLockPoisonsTheHandle) {
    auto store = open_memory_store();
    ASSERT_TRUE(store);
    // The copy is made before the exception and shares the lock with the original, so a failure
    // through one handle must also close the other.
    auto copy = *store;
    // The exception doesn't reach the caller; with_connection turns it into a failed result.
    auto thrown = StoreProbe::with_connection(*store, [](sql::Connection&) -> Result<int> { throw std::runtime_error("boom"); });
    ASSERT_FALSE(thrown);
    int ran = 0;
    auto later = StoreProbe::with_connection(copy, [&](sql::Connection&) -> Result<int> { return ++ran; });
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().full(), "Mail archive connection lock was poisoned");
    // Still zero, so the later callback was refused before it ran, not called and then reported as
    // failed.
    EXPECT_EQ(ran, 0);
}

TEST(Schema, QueryHelpersCheckParametersRowsAndTypes) {
    auto store = open_memory_store();
    ASSERT_TRUE(store);
    // The checks inside are EXPECT because ASSERT returns without a value, which doesn't compile
    // in a lambda that returns a Result.
    StoreProbe::with_connection(*store, [](sql::Connection& c) -> Result<void> {
        auto wrong = sql::query_count(c, "SELECT ?", {});
        EXPECT_EQ(wrong.error().full(), "Wrong number of parameters passed to query. Got 0, needed 1");
        auto none = sql::query_text(c, "SELECT value FROM setting WHERE key=?", {sql::text("x")});
        EXPECT_TRUE(sql::is_no_rows(none.error()));
        // SQLite itself would convert the text 'a' to 0 when read as an integer; the helper
        // reports an error instead.
        auto type = sql::query_count(c, "SELECT 'a'", {});
        EXPECT_FALSE(type);
        // SQLite integers are signed 64-bit, so a larger unsigned value is bound as INT64_MAX
        // instead of wrapping to a negative number.
        EXPECT_EQ(*sql::query_count(c, "SELECT ?", {sql::capped(UINT64_MAX)}), INT64_MAX);
        return {};
    });
}

}  // namespace
}  // namespace quillery

namespace quillery {
namespace {

TEST(Connection, ReportingCloseFailsWhileAStatementIsOpenAndSucceedsAfter) {
    testing::TempDir dir;
    // The accented name checks that a path outside ASCII reaches the file system unchanged; the
    // last line looks for the file under the same name.
    auto connection = sql::Connection::open_file(dir.path() / "città.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(connection) << connection.error().full();
    {
        auto statement = connection->prepare("SELECT 1");
        ASSERT_TRUE(statement);
        // SQLite refuses to close a connection that still has a prepared statement. The refusal
        // leaves the connection open, so the second close, after the block has released the
        // statement, can succeed.
        auto closed = connection->close();
        ASSERT_FALSE(closed);
        EXPECT_NE(closed.error().full().find("unfinalized"), std::string::npos) << closed.error().full();
    }
    EXPECT_TRUE(connection->close());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "città.sqlite"));
}

}  // namespace
}  // namespace quillery
