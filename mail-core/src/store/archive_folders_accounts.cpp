/*
 * Keeps the account and folder rows of the mail store, running each operation through
 * with_connection and reporting failure as a Result. A folder row mixes descriptive fields with
 * sync state, namely uidValidity, lastUID and the two counts, and the write paths differ in how
 * they treat that state. A single upsert stores what it is given, the bulk upsert keeps what is
 * stored, a reset clears it, and a recount derives the counts from the message rows.
 */
#include "filter/filter_sql.h"
#include "store/mail_archive.h"
#include "store/record_readers.h"

namespace quillery {

// Passes the folder on as given, sync state included; upsert_folders is the one that keeps the
// stored values.
Result<void> MailArchive::upsert_folder(const Folder& folder) const {
    return with_connection([&](sql::Connection& c) { return upsert_record(c, tables::folder, to_json(folder)); });
}

Result<void> MailArchive::upsert_account(const Account& account) const {
    return with_connection([&](sql::Connection& c) { return upsert_record(c, tables::account, to_json(account)); });
}

Result<std::vector<Account>> MailArchive::load_accounts() const {
    return with_connection(
        [](sql::Connection& c) { return query_accounts(c, "SELECT * FROM account ORDER BY sortOrder,displayName", {}); });
}

Result<std::optional<Account>> MailArchive::account_by_id(const std::string& id) const {
    return with_connection([&](sql::Connection& c) {
        // An unknown id is not an error: the Result succeeds and holds an empty optional.
        return first_of(query_accounts(c, "SELECT * FROM account WHERE id=?", {sql::text(id)}));
    });
}

Result<void> MailArchive::delete_account(const std::string& id) const {
    return with_connection([&](sql::Connection& c) { return c.run("DELETE FROM account WHERE id=?", {sql::text(id)}); });
}

Result<std::vector<Folder>> MailArchive::load_folders(const std::optional<std::string>& accountId) const {
    return with_connection([&](sql::Connection& c) {
        // Without an accountId the folders of all accounts come back. No order is requested, so
        // callers must not rely on one.
        return accountId ? query_folders(c, "SELECT * FROM folder WHERE accountId=?", {sql::text(*accountId)})
                         : query_folders(c, "SELECT * FROM folder", {});
    });
}

Result<std::optional<Folder>> MailArchive::folder_for_role(const std::string& accountId, FolderRole role) const {
    return with_connection([&](sql::Connection& c) {
        return first_of(query_folders(c, "SELECT * FROM folder WHERE accountId=? AND role=?",
                                      {sql::text(accountId), sql::text(folder_role_text(role))}));
    });
}

Result<void> MailArchive::upsert_folders(const std::vector<Folder>& folders) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            for (const Folder& given : folders) {
                Folder folder = given;
                auto stored = first_of(query_folders(c, "SELECT * FROM folder WHERE id=?", {sql::text(folder.id)}));
                if (!stored) return fail(stored.error());
                if (*stored) {
                    // Stored sync state wins over the incoming one. With lastUID 500 stored and 0
                    // given, 500 is written back, so a fresh folder list does not wipe sync
                    // progress.
                    folder.uidValidity = (*stored)->uidValidity;
                    folder.lastUID = (*stored)->lastUID;
                    folder.unreadCount = (*stored)->unreadCount;
                    folder.totalCount = (*stored)->totalCount;
                }
                if (auto written = upsert_record(c, tables::folder, to_json(folder)); !written) return written;
            }
            return {};
        });
    });
}

Result<void> MailArchive::reset_folder(const std::string& folderId, std::int64_t uidValidity) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            // UIDs lose their meaning when uidValidity changes, so the messages and the sync state
            // are cleared in one transaction.
            if (auto deleted = c.run("DELETE FROM message WHERE folderId=?", {sql::text(folderId)}); !deleted) {
                return deleted;
            }
            return c.run("UPDATE folder SET uidValidity=?,lastUID=0,unreadCount=0,totalCount=0 WHERE id=?",
                       {sql::integer(uidValidity), sql::text(folderId)});
        });
    });
}

// Both subqueries refer to the row being updated through folder.id. Ten messages with three unseen
// give unreadCount 3 and totalCount 10; a folder without messages gets 0 for both.
Result<void> MailArchive::recount_folder(const std::string& folderId) const {
    return with_connection([&](sql::Connection& c) {
        return c.run(
                   "UPDATE folder SET unreadCount=(SELECT COUNT(*) FROM message WHERE folderId=folder.id AND isSeen=0),"
                   "totalCount=(SELECT COUNT(*) FROM message WHERE folderId=folder.id) WHERE id=?",
                   {sql::text(folderId)});
    });
}

}  // namespace quillery
