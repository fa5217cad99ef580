/*
 * Changes or deletes stored messages in batches: flags reported by the server, flags set by id,
 * messages gone from the server and messages deleted by id. Each method runs its statements one by
 * one inside a single transaction and stops at the first error, so the error reaches the
 * transaction as its result. The flag updates skip rows that already hold the wanted values.
 */
#include <fmt/format.h>

#include "store/mail_archive.h"

namespace quillery {

namespace {

// Drops the value execute gives on success, so that the loops below can return its outcome as
// their own.
Result<void> run(sql::Connection& c, std::string_view statement, const sql::Params& params) {
    auto done = c.execute(statement, params);
    if (!done) return fail(done.error());
    return {};
}

std::string_view column_name(FlagColumn column) {
    // The column name comes from this fixed list only, never from outside text.
    return column == FlagColumn::seen ? "isSeen" : "isFlagged";
}

}  // namespace

Result<void> MailArchive::apply_server_flags(const std::string& folder_id, const ServerFlags& flags) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            for (const auto& [uid, state] : flags) {
                // The numbered parameters let each flag be bound once and used both to set and to
                // compare. A uid with no stored row in this folder matches nothing and is no
                // error.
                auto done = run(c,
                                "UPDATE message SET isSeen=?1,isFlagged=?2,isAnswered=?3 WHERE folderId=?4 AND uid=?5 "
                                "AND (isSeen<>?1 OR isFlagged<>?2 OR isAnswered<>?3)",
                                {sql::boolean(state.seen), sql::boolean(state.flagged), sql::boolean(state.answered),
                                 sql::text(folder_id), sql::integer(uid)});
                if (!done) return done;
            }
            return {};
        });
    });
}

// Only uids from from_uid upwards are compared. With from_uid 100, stored uids 90, 100 and 105 and
// a server set of just 105, the row with 100 goes and 90 stays. An empty server set therefore
// removes everything from from_uid on.
Result<void> MailArchive::remove_vanished_messages(const std::string& folder_id, const std::set<std::int64_t>& server_uids,
                                                   std::int64_t from_uid) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            auto statement = c.prepare("SELECT uid FROM message WHERE folderId=? AND uid>=?");
            if (!statement) return fail(statement.error());
            if (auto bound = statement->bind({sql::text(folder_id), sql::integer(from_uid)}); !bound) return bound;
            // The uids are gathered before the first DELETE, so the table does not change under
            // the running SELECT.
            std::vector<std::int64_t> stored;
            for (;;) {
                auto row = statement->step();
                if (!row) return fail(row.error());
                if (!*row) break;
                auto uid = statement->integer_at(0);
                if (!uid) return fail(uid.error());
                stored.push_back(*uid);
            }
            for (std::int64_t uid : stored) {
                if (server_uids.contains(uid)) continue;
                auto done = run(c, "DELETE FROM message WHERE folderId=? AND uid=?", {sql::text(folder_id), sql::integer(uid)});
                if (!done) return done;
            }
            return {};
        });
    });
}

Result<void> MailArchive::delete_messages(const std::vector<std::string>& ids) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            for (const std::string& id : ids) {
                // An id that is not stored deletes nothing and the loop goes on.
                if (auto done = run(c, "DELETE FROM message WHERE id=?", {sql::text(id)}); !done) return done;
            }
            return {};
        });
    });
}

Result<void> MailArchive::set_flag_on_messages(FlagColumn column, bool value, const std::vector<std::string>& ids) const {
    const auto name = column_name(column);
    // A column name cannot be bound as a parameter, so it is formatted into the text; for the seen
    // flag this gives "UPDATE message SET isSeen=?1 WHERE id=?2 AND isSeen<>?1".
    const std::string statement = fmt::format("UPDATE message SET {}=?1 WHERE id=?2 AND {}<>?1", name, name);
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            for (const std::string& id : ids) {
                if (auto done = run(c, statement, {sql::boolean(value), sql::text(id)}); !done) return done;
            }
            return {};
        });
    });
}

}  // namespace quillery
