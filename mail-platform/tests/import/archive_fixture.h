// Mail databases made at test time with SQLite itself.
#pragma once

#include "store/migrations.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillery::testing {

// An open connection to a fixture file; closed (and so checkpointed) when dropped.
class Db {
public:
    // Uses EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor
    // does not allow.
    explicit Db(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // ASSERT leaves only exec when the SQL fails; the calling test records the failure and runs
    // on.
    void exec(const std::string& sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << "\n" << sql;
    }
    // Every row of a query as one text, cells separated by "|", rows by newlines.
    std::string rows(const std::string& sql) {
        std::string text;
        sqlite3_stmt* statement = nullptr;
        // A query that cannot be prepared returns SQLite's message as its text, so a comparison in
        // a test fails with the reason visible.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                // A row holding 1 and NULL becomes "1|NULL" and a newline; a NULL cell thus looks
                // the same as the text NULL.
                text += (i ? "|" : "") + std::string(cell ? cell : "NULL");
            }
            text += "\n";
        }
        sqlite3_finalize(statement);
        return text;
    }

private:
    sqlite3* db_ = nullptr;
};

// The schema of the first `count` migrations, recorded as applied.
inline void apply_first_migrations(Db& db, std::size_t count) {
    // The journal mode cannot be switched to WAL inside a transaction, so this runs before the
    // first BEGIN. The mode is stored in the file and holds for later connections as well.
    db.exec("PRAGMA journal_mode = WAL; CREATE TABLE grdb_migrations(identifier TEXT NOT NULL PRIMARY KEY);");
    for (std::size_t i = 0; i < count; ++i) {
        // at() throws when count is larger than the number of known migrations.
        const Migration& migration = migrations().at(i);
        // One transaction holds both the schema change and its record, so neither is committed
        // without the other.
        db.exec("BEGIN; " + migration.batch + "; INSERT INTO grdb_migrations(identifier) VALUES('" +
                migration.identifier + "'); COMMIT;");
    }
}

// Accounts are numbered from acc0, each with one inbox. All messages go to acc0, so a call that
// adds messages needs at least one account.
inline void add_mail(Db& db, int accounts, int messages) {
    for (int a = 0; a < accounts; ++a) {
        const std::string id = "acc" + std::to_string(a);
        db.exec("INSERT INTO account(id,displayName,email,senderName,provider,imapHost,imapPort,smtpHost,smtpPort,"
                "username,colorHex) VALUES('" + id + "','N','" + id + "@example.com','N','custom','imap',993,'smtp',"
                "465,'" + id + "','#4C6FFF');"
                "INSERT INTO folder(id,accountId,path,name,role) VALUES('" + id + "-in','" + id +
                "','INBOX','Inbox','inbox')");
    }
    // A single transaction spares a commit for every message.
    db.exec("BEGIN");
    for (int m = 0; m < messages; ++m) {
        const std::string n = std::to_string(m);
        // The body is 300 random bytes written as 600 hex digits, which gives the file some bulk:
        // 40 messages hold 24,000 characters of body text, about six pages of 4096 bytes.
        db.exec("INSERT INTO message(id,accountId,folderId,folderRole,uid,threadKey,subject,fromAddress,toList,"
                "ccList,date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,bodyFetched,textBody) VALUES('m" + n +
                "','acc0','acc0-in','inbox'," + n + ",'t" + n + "','Oggetto " + n + "','a@example.com','[]','[]',"
                "'2026-01-01 10:00:00.000',0,0,0,0,'anteprima " + n + "',1,hex(randomblob(300)))");
    }
    db.exec("COMMIT");
}

// The four tables the import requires, with nothing else.
inline void create_minimal_schema(Db& db, const std::vector<std::string>& tables) {
    // A caller can leave out a name to get an archive that the import has to refuse.
    for (const std::string& table : tables) db.exec("CREATE TABLE " + table + "(id TEXT PRIMARY KEY, v TEXT)");
}

}  // namespace quillery::testing
