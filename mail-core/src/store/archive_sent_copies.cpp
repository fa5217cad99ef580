/*
 * Holds sent messages, with their full text, in the pendingSentCopy table until they are dropped.
 * A copy is kept, listed, given its latest error when an attempt fails, and finally deleted;
 * account and message id together name it in the later steps. One read lists the copies of all
 * accounts without the message text, the other loads one account's copies with it.
 */
#include <fmt/format.h>

#include "outbox/pending_sent_copy.h"
#include "store/mail_archive.h"
#include "store/record_readers.h"

namespace quillery {

namespace {

// The message bytes come last, so the list without them reads the same columns.
constexpr std::string_view kListColumns = "accountId,messageId,subject,recipients,sentAt,lastError";

// Reads by position, so the statement must select kListColumns and, when with_message is set, the
// message right after them as column 6.
Result<PendingSentCopy> read_copy_row(const sql::Statement& row, bool with_message) {
    PendingSentCopy copy;
    // In the order of the first four columns, so that texts[i] is filled from column i.
    std::string* texts[] = {&copy.accountId, &copy.messageId, &copy.subject, &copy.recipients};
    for (int i = 0; i < 4; ++i) {
        auto text = row.text_at(i);
        if (!text) return fail(text.error());
        *texts[i] = std::move(*text);
    }
    auto sent_at = row.text_at(4);
    if (!sent_at) return fail(sent_at.error());
    auto time = parse_store_datetime(*sent_at);
    if (!time) return fail(time.error().context("Conversion error from type Text at index: 4, sentAt"));
    copy.sentAt = *time;
    // NULL means no error is recorded, and lastError keeps its initial value.
    if (row.column_type(5) != sql::ColumnType::null) {
        auto error = row.text_at(5);
        if (!error) return fail(error.error());
        copy.lastError = std::move(*error);
    }
    // Without the flag the message stays as constructed, so a copy from load_pending_sent_copies
    // can't be used to send or store the text.
    if (with_message) {
        auto message = row.text_at(6);
        if (!message) return fail(message.error());
        copy.message = std::move(*message);
    }
    return copy;
}

Result<std::vector<PendingSentCopy>> read_copies(sql::Connection& c, const std::string& statement,
                                                 const sql::Params& params, bool with_message) {
    return read_rows<PendingSentCopy>(c, statement, params,
                                      [with_message](const sql::Statement& row) { return read_copy_row(row, with_message); });
}

}  // namespace

// On a key conflict SQLite deletes the old row and inserts this one, so an error noted earlier
// gives way to copy.lastError. Six listed columns and the message make the seven marks.
Result<void> MailArchive::keep_sent_copy(const PendingSentCopy& copy) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        return c.run(fmt::format("INSERT OR REPLACE INTO pendingSentCopy({},message) VALUES(?,?,?,?,?,?,?)",
                                 kListColumns),
                     {sql::text(copy.accountId), sql::text(copy.messageId), sql::text(copy.subject),
                      sql::text(copy.recipients), sql::text(format_store_datetime(copy.sentAt)),
                      sql::optional_text(copy.lastError), sql::text(copy.message)});
    });
}

// Oldest first, and without the message column, so listing many copies doesn't load their full
// text.
Result<std::vector<PendingSentCopy>> MailArchive::load_pending_sent_copies() const {
    return with_connection([&](sql::Connection& c) {
        return read_copies(c, fmt::format("SELECT {} FROM pendingSentCopy ORDER BY sentAt", kListColumns), {}, false);
    });
}

// Loads the whole text of each of the account's copies into memory at once, oldest first.
Result<std::vector<PendingSentCopy>> MailArchive::pending_sent_copies_of(const std::string& account_id) const {
    return with_connection([&](sql::Connection& c) {
        return read_copies(
            c, fmt::format("SELECT {},message FROM pendingSentCopy WHERE accountId=? ORDER BY sentAt", kListColumns),
            {sql::text(account_id)}, true);
    });
}

// Only the latest error is kept, as each call overwrites the one before. A copy dropped in the
// meantime matches no row, which SQLite doesn't treat as an error.
Result<void> MailArchive::note_sent_copy_failure(const std::string& account_id, const std::string& message_id,
                                                 const std::string& error) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        return c.run("UPDATE pendingSentCopy SET lastError=? WHERE accountId=? AND messageId=?",
                     {sql::text(error), sql::text(account_id), sql::text(message_id)});
    });
}

// Deletes the message text along with the row, so call it only once the copy is no longer needed.
Result<void> MailArchive::drop_sent_copy(const std::string& account_id, const std::string& message_id) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        return c.run("DELETE FROM pendingSentCopy WHERE accountId=? AND messageId=?",
                     {sql::text(account_id), sql::text(message_id)});
    });
}

}  // namespace quillery
