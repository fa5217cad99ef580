/*
 * Sets up a database connection and brings its schema up to date. The ordered list pairs an
 * identifier with a batch of SQL, and the table grdb_migrations records which identifiers have
 * been applied. Each migration runs in a transaction of its own that checks the record, runs the
 * batch and adds the identifier, so it takes effect completely or not at all. configure_connection
 * must run first, because it creates the record table and sets how long to wait for locks.
 */
#include "store/migrations.h"

#include <fmt/format.h>

namespace quillery {

namespace {

// The schema texts are a file format shared with the other edition: every
// identifier, trigger name and statement text stays exactly as written here.
constexpr const char* v1_batch =
    "CREATE TABLE account (\n"
    " id TEXT PRIMARY KEY, displayName TEXT NOT NULL, email TEXT NOT NULL,\n"
    " senderName TEXT NOT NULL, provider TEXT NOT NULL, imapHost TEXT NOT NULL,\n"
    " imapPort INTEGER NOT NULL, smtpHost TEXT NOT NULL, smtpPort INTEGER NOT NULL,\n"
    " username TEXT NOT NULL, colorHex TEXT NOT NULL, signature TEXT NOT NULL DEFAULT '',\n"
    " sortOrder INTEGER NOT NULL DEFAULT 0, lastSyncAt DATETIME, lastError TEXT\n"
    ");\n"
    "CREATE TABLE folder (\n"
    " id TEXT PRIMARY KEY, accountId TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,\n"
    " path TEXT NOT NULL, name TEXT NOT NULL, role TEXT NOT NULL,\n"
    " uidValidity INTEGER NOT NULL DEFAULT 0, lastUID INTEGER NOT NULL DEFAULT 0,\n"
    " unreadCount INTEGER NOT NULL DEFAULT 0, totalCount INTEGER NOT NULL DEFAULT 0\n"
    ");\n"
    "CREATE INDEX folder_accountId ON folder(accountId);\n"
    "CREATE TABLE message (\n"
    " id TEXT PRIMARY KEY, accountId TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,\n"
    " folderId TEXT NOT NULL REFERENCES folder(id) ON DELETE CASCADE,\n"
    " folderRole TEXT NOT NULL, uid INTEGER NOT NULL, messageId TEXT, inReplyTo TEXT,\n"
    " threadKey TEXT NOT NULL, subject TEXT NOT NULL, fromName TEXT, fromAddress TEXT NOT NULL,\n"
    " toList TEXT NOT NULL, ccList TEXT NOT NULL, date DATETIME NOT NULL,\n"
    " isSeen BOOLEAN NOT NULL, isFlagged BOOLEAN NOT NULL, isAnswered BOOLEAN NOT NULL,\n"
    " hasAttachments BOOLEAN NOT NULL, snippet TEXT NOT NULL, textBody TEXT, htmlBody TEXT,\n"
    " bodyFetched BOOLEAN NOT NULL, attachments TEXT NOT NULL DEFAULT '[]'\n"
    ");\n"
    "CREATE INDEX message_folder_date ON message(folderId,date);\n"
    "CREATE INDEX message_role_date ON message(folderRole,date);\n"
    "CREATE INDEX message_thread ON message(threadKey);\n"
    "CREATE VIRTUAL TABLE messageFts USING fts5(subject,fromName,fromAddress,snippet,textBody,\n"
    " content='message',content_rowid='rowid',tokenize='unicode61');\n"
    "CREATE TRIGGER mail_desk_fts_insert AFTER INSERT ON message BEGIN\n"
    " INSERT INTO messageFts(rowid,subject,fromName,fromAddress,snippet,textBody)\n"
    " VALUES(new.rowid,new.subject,new.fromName,new.fromAddress,new.snippet,new.textBody);\n"
    "END;\n"
    "CREATE TRIGGER mail_desk_fts_delete AFTER DELETE ON message BEGIN\n"
    " INSERT INTO messageFts(messageFts,rowid,subject,fromName,fromAddress,snippet,textBody)\n"
    " VALUES('delete',old.rowid,old.subject,old.fromName,old.fromAddress,old.snippet,old.textBody);\n"
    "END;\n"
    "CREATE TRIGGER mail_desk_fts_update AFTER UPDATE ON message BEGIN\n"
    " INSERT INTO messageFts(messageFts,rowid,subject,fromName,fromAddress,snippet,textBody)\n"
    " VALUES('delete',old.rowid,old.subject,old.fromName,old.fromAddress,old.snippet,old.textBody);\n"
    " INSERT INTO messageFts(rowid,subject,fromName,fromAddress,snippet,textBody)\n"
    " VALUES(new.rowid,new.subject,new.fromName,new.fromAddress,new.snippet,new.textBody);\n"
    "END;\n"
    "CREATE TABLE setting(key TEXT PRIMARY KEY,value TEXT NOT NULL);\n"
    "CREATE TABLE agentDraft (\n"
    " id TEXT PRIMARY KEY,accountId TEXT NOT NULL,\"to\" TEXT NOT NULL,cc TEXT NOT NULL,\n"
    " subject TEXT NOT NULL,body TEXT NOT NULL,inReplyToMessageId TEXT,agentName TEXT NOT NULL,\n"
    " createdAt DATETIME NOT NULL,status TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE agentAudit (\n"
    " id INTEGER PRIMARY KEY AUTOINCREMENT,tool TEXT NOT NULL,summary TEXT NOT NULL,\n"
    " allowed BOOLEAN NOT NULL,at DATETIME NOT NULL\n"
    ");\n";

// Neither accountId nor sourceMessageId refers to another table, so a task outlives the account
// and the message it came from; the subject, sender and date are copied into the task for that
// reason to remain readable. taskScan holds at most one row per message, and its count can be zero
// for a message that was scanned without yielding a task.
constexpr const char* v4_batch =
    "CREATE TABLE task(id TEXT PRIMARY KEY,title TEXT NOT NULL,notes TEXT NOT NULL DEFAULT '',"
    "status TEXT NOT NULL,priority TEXT NOT NULL,labels TEXT NOT NULL,dueDate DATETIME,"
    "estimatedMinutes INTEGER,sourceMessageId TEXT,accountId TEXT,sourceSubject TEXT,"
    "sourceFrom TEXT,sourceDate DATETIME,createdBy TEXT NOT NULL,createdAt DATETIME NOT NULL,"
    "updatedAt DATETIME NOT NULL,completedAt DATETIME,sortOrder DOUBLE NOT NULL); "
    "CREATE INDEX task_status ON task(status); "
    "CREATE INDEX task_sourceMessageId ON task(sourceMessageId); "
    "CREATE TABLE taskScan(messageId TEXT PRIMARY KEY,scannedAt DATETIME NOT NULL,"
    "taskCount INTEGER NOT NULL);";

// Labels hang on the account and a message key, not on a message row, so they remain when the row
// is deleted and apply again if the same key returns. Deleting the account or the label removes
// them. The primary key starts with accountId and cannot serve a search by label alone, hence the
// separate index on labelId.
constexpr const char* v5_batch =
    "CREATE TABLE label(id TEXT PRIMARY KEY,name TEXT NOT NULL,colorHex TEXT NOT NULL,"
    "description TEXT NOT NULL DEFAULT '',sortOrder INTEGER NOT NULL DEFAULT 0); "
    "CREATE TABLE messageLabel(accountId TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,"
    "messageKey TEXT NOT NULL,labelId TEXT NOT NULL REFERENCES label(id) ON DELETE CASCADE,"
    "source TEXT NOT NULL,createdAt DATETIME NOT NULL,PRIMARY KEY(accountId,messageKey,labelId)); "
    "CREATE INDEX messageLabel_label ON messageLabel(labelId); "
    "CREATE INDEX message_account_messageId ON message(accountId,messageId);";

// accountId has no foreign key here, so deleting an account does not delete its outbox rows. The
// index leads with status, so the entries of one status can be read in the order of sendAt.
constexpr const char* v7_batch =
    "CREATE TABLE outbox(id TEXT PRIMARY KEY,accountId TEXT NOT NULL,sendAt DATETIME NOT NULL,"
    "scheduled INTEGER NOT NULL,status TEXT NOT NULL,error TEXT,createdAt DATETIME NOT NULL,"
    "subject TEXT NOT NULL,recipients TEXT NOT NULL,mail TEXT NOT NULL,composer TEXT NOT NULL); "
    "CREATE INDEX outbox_sendAt ON outbox(status,sendAt);";

// Replaces the update trigger of v1, which re-indexed a message on every row
// update, with one that fires only when an indexed column really changes.
constexpr const char* fts_update_trigger_replacement =
    "DROP TRIGGER mail_desk_fts_update;\n"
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
    "END;\n";

// Indexes over the unread rows only, so the per-account and per-label unread
// counts read an index alone, and unread lists walk it by date with the
// columns their text criteria test at hand. Every stored object stays as it is.
constexpr const char* v10_batch =
    "CREATE INDEX IF NOT EXISTS message_unread_counts ON message(folderRole,accountId,messageId,id) "
    "WHERE isSeen=0; "
    "CREATE INDEX IF NOT EXISTS message_unread_date ON message(date,folderRole,subject,fromAddress,fromName) "
    "WHERE isSeen=0;";

// The Sent copy of accepted mail, kept from the acceptance until it is filed;
// it goes with its account.
constexpr const char* v11_batch =
    "CREATE TABLE pendingSentCopy(accountId TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,"
    "messageId TEXT NOT NULL,subject TEXT NOT NULL,recipients TEXT NOT NULL,sentAt DATETIME NOT NULL,"
    "lastError TEXT,message TEXT NOT NULL,PRIMARY KEY(accountId,messageId));";

// Shared by the list and by apply_in_open_transaction, which runs an extra step for this
// migration. The value is stored in databases, so changing it would make the migration run again.
constexpr const char* message_flags_id = "v6-message-flags";

// The order matters: v8 alters a table made by v1, and v9 alters one made by v7. New entries
// belong at the end. An identifier that is already recorded is skipped, so editing the batch of an
// applied migration changes nothing in existing databases.
const std::vector<Migration> migration_list = {
    {"v1", v1_batch},
    {"v2-account-icon", "ALTER TABLE account ADD COLUMN iconDomain TEXT;"},
    {"v3-signature", "ALTER TABLE account ADD COLUMN signatureConfig TEXT;"},
    {"v4-tasks", v4_batch},
    {"v5-labels", v5_batch},
    {message_flags_id, "CREATE INDEX IF NOT EXISTS message_folder_uid ON message(folderId,uid);"},
    {"v7-outbox", v7_batch},
    {"v8-draft-format", "ALTER TABLE agentDraft ADD COLUMN bodyFormat TEXT;"},
    {"v9-outbox-accepted", "ALTER TABLE outbox ADD COLUMN acceptedAt DATETIME;"},
    {"v10-unread-indexes", v10_batch},
    {"v11-pending-sent-copies", v11_batch},
};

// Needs the transaction opened by apply_one: the batch, the trigger step and the record have to be
// kept or undone together. A migration that is already recorded returns success without any
// change.
Result<void> apply_in_open_transaction(sql::Connection& connection, const Migration& migration) {
    // Asked while the write lock is held. If two processes open the same file, the second waits
    // for the first and then finds the identifier here, instead of creating the tables a second
    // time.
    auto applied = sql::query_exists(connection, "SELECT EXISTS(SELECT 1 FROM grdb_migrations WHERE identifier=?)",
                                     {sql::text(migration.identifier)});
    if (!applied) return fail(applied.error());
    if (*applied) return {};
    if (auto ran = connection.execute_batch(migration.batch); !ran) {
        // The identifier is added to the error because the message from SQLite alone would not
        // tell which migration failed.
        return fail(ran.error().context(fmt::format("Migration {}", migration.identifier)));
    }
    if (migration.identifier == message_flags_id) {
        // The replacement starts with a plain DROP TRIGGER, which fails when the trigger does not
        // exist, so its presence is tested first. Without the trigger the migration still counts
        // as applied and none is created.
        auto has_trigger = sql::query_exists(
            connection, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='trigger' AND name='mail_desk_fts_update')",
            {});
        if (!has_trigger) return fail(has_trigger.error());
        if (*has_trigger) {
            if (auto replaced = connection.execute_batch(fts_update_trigger_replacement); !replaced) {
                return fail(replaced.error());
            }
        }
    }
    // Recorded last, so an identifier in the table means that all the steps before it succeeded.
    return connection.run("INSERT INTO grdb_migrations(identifier) VALUES(?)", {sql::text(migration.identifier)});
}

Result<void> apply_one(sql::Connection& connection, const Migration& migration) {
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take it only at the first write,
    // after the check for the identifier, when another connection could already have changed the
    // file.
    if (auto begun = connection.execute_batch("BEGIN IMMEDIATE"); !begun) return begun;
    auto result = apply_in_open_transaction(connection, migration);
    if (result) {
        // A failed COMMIT turns the success into an error, so the caller never takes an unsaved
        // migration for applied.
        if (auto committed = connection.execute_batch("COMMIT"); !committed) result = committed;
    }
    // After a successful COMMIT no transaction is open and this does nothing. SQLite ends the
    // transaction by itself on some errors, such as a full disk, and a ROLLBACK would then fail,
    // hence the test. The outcome of the ROLLBACK is dropped so that the first error is the one
    // reported.
    if (connection.in_transaction()) (void)connection.execute_batch("ROLLBACK");
    return result;
}

}  // namespace

const std::vector<Migration>& migrations() { return migration_list; }

Result<void> configure_connection(sql::Connection& connection) {
    // Set before the statements below, since switching the journal mode and creating the table can
    // both meet a lock held by another connection.
    if (auto timeout = connection.set_busy_timeout(5000); !timeout) return timeout;
    // foreign_keys belongs to the connection, not to the file, and has no effect inside a
    // transaction. It must therefore be set on every connection, outside a transaction, or the ON
    // DELETE CASCADE rules of the schema would not run. WAL mode stays with the file and lets
    // readers continue while one connection writes.
    return connection.execute_batch(
        "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
        "CREATE TABLE IF NOT EXISTS grdb_migrations(identifier TEXT NOT NULL PRIMARY KEY);");
}

// Stops at the first failure. If the fifth migration fails, the first four stay committed and
// recorded, and the next call skips them and tries the fifth again. On a current database each
// entry costs only a short transaction with one lookup.
Result<void> apply_migrations(sql::Connection& connection) {
    for (const Migration& migration : migration_list) {
        if (auto applied = apply_one(connection, migration); !applied) return applied;
    }
    return {};
}

}  // namespace quillery
