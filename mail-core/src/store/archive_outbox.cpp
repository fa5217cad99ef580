/*
 * Stores outgoing mail in the outbox table and moves it through its states. A queued item is
 * claimed for sending, marked accepted while it is sending, and then deleted or given another
 * status; a failed one can be queued again. Claiming, cancelling, requeueing and accepting test
 * the state in the WHERE clause of the statement that changes it, so no other writer can slip in
 * between, and they return whether a row changed. Once acceptedAt is set, the item can be neither
 * claimed nor requeued.
 */
#include <fmt/format.h>

#include "outbox/outbox_item.h"
#include "store/mail_archive.h"
#include "store/record_readers.h"

namespace quillery {

namespace {

// read_outbox_row reads these by position, 0 to 11, and insert_outbox_item binds twelve values in
// the same order, so a change here must be made in both.
constexpr std::string_view columns =
    "id,accountId,sendAt,scheduled,status,error,createdAt,subject,recipients,mail,composer,acceptedAt";

// A text that doesn't parse fails with the column's position and name in the error, for example
// index 2 and sendAt.
Result<UtcTime> time_at(const sql::Statement& row, int index) {
    auto text = row.text_at(index);
    if (!text) return fail(text.error());
    auto time = parse_store_datetime(*text);
    if (!time) {
        return fail(time.error().context(fmt::format("Conversion error from type Text at index: {}, {}", index,
                                                      row.column_name(index))));
    }
    return *time;
}

// A missing time becomes SQL NULL. The acceptedAt IS NULL tests and the COALESCE in
// update_outbox_status depend on that.
sql::Value optional_time(const std::optional<UtcTime>& time) {
    return time ? sql::text(format_store_datetime(*time)) : sql::Value(sql::Null{});
}

// Stops at the first column that can't be read, so a partly filled item is never returned.
Result<OutboxItem> read_outbox_row(const sql::Statement& row) {
    OutboxItem item;
    // Pointers in column order let one loop fill the fields: texts[1] is accountId, read from
    // column 1.
    std::string* texts[] = {&item.id, &item.accountId};
    for (int i = 0; i < 2; ++i) {
        auto t = row.text_at(i);
        if (!t) return fail(t.error());
        *texts[i] = std::move(*t);
    }
    auto send_at = time_at(row, 2);
    if (!send_at) return fail(send_at.error());
    item.sendAt = *send_at;
    auto scheduled = row.integer_at(3);
    if (!scheduled) return fail(scheduled.error());
    item.scheduled = *scheduled != 0;
    auto status = row.text_at(4);
    if (!status) return fail(status.error());
    item.status = outbox_status_from_text(*status);
    // The column may be NULL, so its type is checked before it is read as text; for NULL,
    // item.error keeps its initial value.
    if (row.column_type(5) != sql::ColumnType::null) {
        auto error = row.text_at(5);
        if (!error) return fail(error.error());
        item.error = std::move(*error);
    }
    auto created_at = time_at(row, 6);
    if (!created_at) return fail(created_at.error());
    item.createdAt = *created_at;
    std::string* rest[] = {&item.subject, &item.recipients, &item.mail, &item.composer};
    for (int i = 0; i < 4; ++i) {
        // These four columns follow createdAt at 6: subject is read from 7 and composer, with i =
        // 3, from 10.
        auto t = row.text_at(7 + i);
        if (!t) return fail(t.error());
        *rest[i] = std::move(*t);
    }
    // NULL here means the item has not been marked accepted, so acceptedAt is left as it was.
    if (row.column_type(11) != sql::ColumnType::null) {
        auto accepted_at = time_at(row, 11);
        if (!accepted_at) return fail(accepted_at.error());
        item.acceptedAt = *accepted_at;
    }
    return item;
}

Result<std::vector<OutboxItem>> read_items(sql::Connection& c, const std::string& statement, const sql::Params& params) {
    return read_rows<OutboxItem>(c, statement, params, read_outbox_row);
}

}  // namespace

Result<std::vector<OutboxItem>> MailArchive::load_outbox() const {
    return with_connection([&](sql::Connection& c) {
        return read_items(c, fmt::format("SELECT {} FROM outbox ORDER BY sendAt", columns), {});
    });
}

Result<std::optional<OutboxItem>> MailArchive::outbox_item(const std::string& id) const {
    return with_connection([&](sql::Connection& c) {
        return first_of(read_items(c, fmt::format("SELECT {} FROM outbox WHERE id=?", columns), {sql::text(id)}));
    });
}

// The stored state is not consulted, unlike in claim_outbox_item: the status and acceptedAt of the
// given item replace those of an existing row.
Result<void> MailArchive::insert_outbox_item(const OutboxItem& item) const {
    // Replaces every column of a row with the same id, in place (no delete
    // and re-insert).
    const std::string statement = fmt::format(
        "INSERT INTO outbox({}) VALUES(?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET "
        "accountId=excluded.accountId,sendAt=excluded.sendAt,scheduled=excluded.scheduled,status=excluded.status,"
        "error=excluded.error,createdAt=excluded.createdAt,subject=excluded.subject,recipients=excluded.recipients,"
        "mail=excluded.mail,composer=excluded.composer,acceptedAt=excluded.acceptedAt",
        columns);
    return with_connection([&](sql::Connection& c) -> Result<void> {
        return c.run(statement, {sql::text(item.id), sql::text(item.accountId),
                                 sql::text(format_store_datetime(item.sendAt)), sql::boolean(item.scheduled),
                                 sql::text(outbox_status_text(item.status)), sql::optional_text(item.error),
                                 sql::text(format_store_datetime(item.createdAt)), sql::text(item.subject),
                                 sql::text(item.recipients), sql::text(item.mail), sql::text(item.composer),
                                 optional_time(item.acceptedAt)});
    });
}

// Lets one caller at most take a queued item. If two try the same id, the first changes one row
// and gets true; the second finds the status 'sending', changes none and gets false.
Result<bool> MailArchive::claim_outbox_item(const std::string& id) const {
    return with_connection([&](sql::Connection& c) -> Result<bool> {
        auto changed = c.execute(
            "UPDATE outbox SET status='sending',error=NULL WHERE id=? AND status='queued' AND acceptedAt IS NULL",
            {sql::text(id)});
        if (!changed) return fail(changed.error());
        return *changed == 1;
    });
}

Result<void> MailArchive::delete_outbox_item(const std::string& id) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        return c.run("DELETE FROM outbox WHERE id=?", {sql::text(id)});
    });
}

// An item being sent is left alone. False means either that or an unknown id, so a caller that
// must tell them apart has to look the item up.
Result<bool> MailArchive::cancel_outbox_item(const std::string& id) const {
    return with_connection([&](sql::Connection& c) -> Result<bool> {
        auto changed = c.execute("DELETE FROM outbox WHERE id=? AND status!='sending'", {sql::text(id)});
        if (!changed) return fail(changed.error());
        return *changed == 1;
    });
}

// Sets the status whatever it was before and doesn't report an unknown id. Without send_at,
// COALESCE keeps the stored time; without an error, the stored error is cleared.
Result<void> MailArchive::update_outbox_status(const std::string& id, OutboxStatus status,
                                               const std::optional<std::string>& error,
                                               const std::optional<UtcTime>& send_at) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        return c.run("UPDATE outbox SET status=?,error=?,sendAt=COALESCE(?,sendAt) WHERE id=?",
                     {sql::text(outbox_status_text(status)), sql::optional_text(error), optional_time(send_at),
                      sql::text(id)});
    });
}

// Serves a failed item to be tried again as well as a queued one whose time changes. An item that
// is sending, already accepted or unknown stays as it is and gives false.
Result<bool> MailArchive::requeue_outbox_item(const std::string& id, UtcTime send_at) const {
    return with_connection([&](sql::Connection& c) -> Result<bool> {
        auto changed = c.execute(
            "UPDATE outbox SET status='queued',error=NULL,sendAt=? WHERE id=? AND status IN ('queued','failed') "
            "AND acceptedAt IS NULL",
            {sql::text(format_store_datetime(send_at)), sql::text(id)});
        if (!changed) return fail(changed.error());
        return *changed == 1;
    });
}

// Works only on a claimed item, since the status must be 'sending', and leaves that status in
// place. Should the process stop before the next step, the time recorded here tells
// fail_interrupted_sends that the mail went out.
Result<bool> MailArchive::mark_outbox_accepted(const std::string& id, UtcTime accepted_at) const {
    return with_connection([&](sql::Connection& c) -> Result<bool> {
        auto changed = c.execute("UPDATE outbox SET acceptedAt=? WHERE id=? AND status='sending'",
                                 {sql::text(format_store_datetime(accepted_at)), sql::text(id)});
        if (!changed) return fail(changed.error());
        return *changed == 1;
    });
}

// Takes every row in 'sending' as interrupted, so it must run while no send is under way. Of two
// such rows, one with acceptedAt set, both become 'failed' and the result is 2: the accepted one
// gets sent_error, the other gets error. Only the other can be requeued, as acceptedAt is kept.
Result<std::uint64_t> MailArchive::fail_interrupted_sends(const std::string& error, const std::string& sent_error) const {
    return with_connection([&](sql::Connection& c) -> Result<std::uint64_t> {
        auto changed = c.execute(
            "UPDATE outbox SET status='failed',error=CASE WHEN acceptedAt IS NULL THEN ? ELSE ? END "
            "WHERE status='sending'",
            {sql::text(error), sql::text(sent_error)});
        if (!changed) return fail(changed.error());
        return static_cast<std::uint64_t>(*changed);
    });
}

}  // namespace quillery
