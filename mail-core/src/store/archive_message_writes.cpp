/*
 * Changes message rows: storing and moving them, filling in fetched bodies, updating flags and
 * deleting. Work that spans several rows runs inside in_transaction, where the first failing
 * statement ends the loop and its error is returned. Server-driven updates address a message by
 * folder and UID, while the other updates and deletions here use the row id. Flag updates skip
 * rows that already hold the wanted values.
 */
#include <fmt/format.h>

#include "filter/filter_sql.h"
#include "models/json_form.h"
#include "store/mail_archive.h"
#include "store/message_rows.h"
#include "store/row_mapping.h"
#include "text/html_text.h"
#include "text/plain_text.h"

namespace quillery {

namespace {

std::string_view column_name(FlagColumn column) {
    // The column name comes from this fixed list only, never from outside text.
    return column == FlagColumn::seen ? "isSeen" : "isFlagged";
}

// Leaves the transaction to its callers, since a failure can come after some ids are already
// deleted. An id without a row is simply passed over.
Result<void> delete_rows(sql::Connection& c, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        if (auto done = c.run("DELETE FROM message WHERE id=?", {sql::text(id)}); !done) return done;
    }
    return {};
}

}  // namespace

Result<void> MailArchive::upsert_messages(const std::vector<MailMessage>& messages) const {
    return with_connection([&](sql::Connection& c) { return in_transaction(c, [&] { return write_message_rows(c, messages); }); });
}

// Deletes before writing, so a copy may reuse an id listed in ids. In the other order the new row
// would be deleted again.
Result<void> MailArchive::move_messages(const std::vector<std::string>& ids, const std::vector<MailMessage>& copies) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            if (auto deleted = delete_rows(c, ids); !deleted) return deleted;
            return write_message_rows(c, copies);
        });
    });
}

// Stores both bodies as given; the conversions below only shape the snippet. bodyFetched is set
// even when both bodies are absent, which records that the fetch took place.
Result<void> MailArchive::save_message_body(const std::string& id, const std::optional<std::string>& textBody,
                                            const std::optional<std::string>& htmlBody,
                                            const std::vector<AttachmentInfo>& attachments) const {
    std::string source;
    // Plain text is preferred, but an empty one counts as missing. An empty textBody with an
    // htmlBody of <p>Hi</p> therefore takes the snippet from the HTML.
    if (textBody && !textBody->empty()) {
        source = *textBody;
    } else if (htmlBody) {
        source = html_to_text(*htmlBody);
    }
    // A plain text part can itself contain markup, which would otherwise show up in the snippet.
    if (looks_like_html(source)) source = html_to_text(source);
    const std::string attachments_json = list_to_json_text(attachments);
    return with_connection([&](sql::Connection& c) {
        return c.run(
                   "UPDATE message SET textBody=?,htmlBody=?,snippet=?,attachments=?,hasAttachments=?,bodyFetched=1 "
                   "WHERE id=?",
                   {sql::optional_text(textBody), sql::optional_text(htmlBody), sql::text(snippet(source, 160)),
                    sql::text(attachments_json), sql::boolean(!attachments.empty()), sql::text(id)});
    });
}

Result<void> MailArchive::apply_server_flags(const std::string& folder_id, const ServerFlags& flags) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            for (const auto& [uid, state] : flags) {
                // The numbered parameters let each value serve both the assignment and the
                // comparison. A row whose three flags already match is not written, and a UID
                // without a stored row matches nothing.
                auto done = c.run(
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

// Deletes stored messages from from_uid upwards that the server no longer lists. With from_uid
// 100, stored UIDs 90, 100 and 105 and a server set of 105, only 100 goes. The set must cover the
// whole range from from_uid, since an empty one removes all stored messages in it.
Result<void> MailArchive::remove_vanished_messages(const std::string& folder_id, const std::set<std::int64_t>& server_uids,
                                                   std::int64_t from_uid) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            // The UIDs are collected first, so no row is deleted while the SELECT is still
            // stepping through the same table.
            std::vector<std::int64_t> stored;
            auto read = sql::for_each_row(c, "SELECT uid FROM message WHERE folderId=? AND uid>=?",
                                          {sql::text(folder_id), sql::integer(from_uid)},
                                          [&](const sql::Statement& row) -> Result<void> {
                                              auto uid = row.integer_at(0);
                                              if (!uid) return fail(uid.error());
                                              stored.push_back(*uid);
                                              return {};
                                          });
            if (!read) return read;
            for (std::int64_t uid : stored) {
                if (server_uids.contains(uid)) continue;
                auto done = c.run("DELETE FROM message WHERE folderId=? AND uid=?", {sql::text(folder_id), sql::integer(uid)});
                if (!done) return done;
            }
            return {};
        });
    });
}

Result<void> MailArchive::delete_messages(const std::vector<std::string>& ids) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&] { return delete_rows(c, ids); });
    });
}

Result<void> MailArchive::set_flag_on_messages(FlagColumn column, bool value, const std::vector<std::string>& ids) const {
    const auto name = column_name(column);
    // SQL cannot bind a column name as a parameter, so it is formatted in from column_name, while
    // the value and id stay bound. The last condition leaves rows that already have the value
    // untouched.
    const std::string statement = fmt::format("UPDATE message SET {}=?1 WHERE id=?2 AND {}<>?1", name, name);
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            for (const std::string& id : ids) {
                if (auto done = c.run(statement, {sql::boolean(value), sql::text(id)}); !done) return done;
            }
            return {};
        });
    });
}

}  // namespace quillery
