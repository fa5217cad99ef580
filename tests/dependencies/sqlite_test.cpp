/*
 * Checks that the linked SQLite is the expected build and that its full-text and JSON functions
 * answer queries. Each test that queries opens its own in-memory database through Db, so no rows
 * pass between tests.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Db {
    sqlite3* handle = nullptr;
    Db() { EXPECT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK); }
    ~Db() { sqlite3_close(handle); }

    void exec(const char* sql) {
        char* err = nullptr;
        // A failed ASSERT returns from exec only; the calling test carries on.
        ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }

    std::vector<std::string> column(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        std::vector<std::string> values;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Copied at once, as SQLite may free the text on the next step. The first column must
            // not be NULL, since a string cannot be built from a null pointer.
            values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        // Needed before the destructor runs: sqlite3_close refuses while a statement is open.
        sqlite3_finalize(stmt);
        return values;
    }
};

TEST(Sqlite, IsTheBundledAmalgamation) {
    EXPECT_STREQ(sqlite3_libversion(), QUILLERY_TEST_SQLITE_VERSION);
    // The number packs the version as major * 1000000 + minor * 1000 + patch, so 3046000 is
    // 3.46.0.
    EXPECT_GE(sqlite3_libversion_number(), 3046000);
    EXPECT_EQ(sqlite3_compileoption_used("ENABLE_FTS5"), 1);
}

TEST(Sqlite, AnswersFullTextMatch) {
    Db db;
    db.exec("CREATE VIRTUAL TABLE doc USING fts5(subject, body)");
    db.exec("INSERT INTO doc VALUES ('Fattura di marzo', 'in allegato la fattura'),"
            " ('Riunione', 'ci vediamo domani'), ('Promemoria', 'la riunione di lunedì')");
    // Both rows hold the word once, matched regardless of case; the four-word row ranks ahead of
    // the five-word one.
    EXPECT_EQ(db.column("SELECT subject FROM doc WHERE doc MATCH 'riunione' ORDER BY rank"),
              (std::vector<std::string>{"Riunione", "Promemoria"}));
    EXPECT_EQ(db.column("SELECT subject FROM doc WHERE doc MATCH 'fatt*'"),
              (std::vector<std::string>{"Fattura di marzo"}));
}

TEST(Sqlite, AnswersJsonEach) {
    Db db;
    EXPECT_EQ(db.column("SELECT value FROM json_each('[\"a\",\"b\",\"c\"]') ORDER BY key DESC"),
              (std::vector<std::string>{"c", "b", "a"}));
}

}  // namespace
