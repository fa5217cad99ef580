// One row reader per record table: the rows of a statement as records, or
// the first failure under the table's "Decode {} record" context.
#pragma once

#include "models/account.h"
#include "models/agent.h"
#include "models/folder.h"
#include "models/label.h"
#include "models/message.h"
#include "models/task.h"
#include "store/message_rows.h"
#include "store/row_mapping.h"

namespace quillery {

// Joins the two halves of reading: query_records turns each row into a JSON object by the table's
// kinds, and from_json builds the record from that object. Kinds are matched by result column
// name, so an alias in the SQL changes both the conversion and the key from_json sees.
template <class Record>
Result<std::vector<Record>> query_table(sql::Connection& connection, const RecordTable& table, std::string_view sql,
                                        const sql::Params& params) {
    return query_records<Record>(connection, table, sql, params,
                                 [](const Json& row) { return from_json<Record>(row); });
}

inline Result<std::vector<Account>> query_accounts(sql::Connection& c, std::string_view sql, const sql::Params& p) {
    return query_table<Account>(c, tables::account, sql, p);
}
// The folder table lists no kinds, so its values reach from_json in their stored types.
inline Result<std::vector<Folder>> query_folders(sql::Connection& c, std::string_view sql, const sql::Params& p) {
    return query_table<Folder>(c, tables::folder, sql, p);
}
// Messages do not pass through query_table: they have a row reader of their own.
inline Result<std::vector<MailMessage>> query_messages(sql::Connection& c, std::string_view sql,
                                                       const sql::Params& p) {
    return read_message_rows(c, sql, p);
}
inline Result<std::vector<TaskItem>> query_tasks(sql::Connection& c, std::string_view sql, const sql::Params& p) {
    return query_table<TaskItem>(c, tables::task, sql, p);
}
inline Result<std::vector<MailLabel>> query_labels(sql::Connection& c, std::string_view sql, const sql::Params& p) {
    return query_table<MailLabel>(c, tables::label, sql, p);
}
inline Result<std::vector<AgentDraft>> query_agent_drafts(sql::Connection& c, std::string_view sql,
                                                          const sql::Params& p) {
    return query_table<AgentDraft>(c, tables::agent_draft, sql, p);
}
// The allowed column is stored as an integer and reaches from_json as a boolean, any value but 0
// being true.
inline Result<std::vector<AgentAuditEntry>> query_agent_audit(sql::Connection& c, std::string_view sql,
                                                              const sql::Params& p) {
    return query_table<AgentAuditEntry>(c, tables::agent_audit, sql, p);
}

// Every row of the statement as `read_row` reads it, or the first failure.
template <class Record, class ReadRow>
Result<std::vector<Record>> read_rows(sql::Connection& connection, const std::string& statement,
                                      const sql::Params& params, ReadRow read_row) {
    // Handed over only when the whole read succeeds: a failure at the third row drops the two
    // records gathered before it.
    std::vector<Record> records;
    auto read = sql::for_each_row(connection, statement, params, [&](const sql::Statement& row) -> Result<void> {
        auto record = read_row(row);
        if (!record) return fail(record.error());
        records.push_back(std::move(*record));
        return {};
    });
    if (!read) return fail(read.error());
    return records;
}

// The first record of a reader's list, or none.
template <class Record>
Result<std::optional<Record>> first_of(Result<std::vector<Record>> records) {
    // The list arrives complete, so a later row that failed to decode fails this call too,
    // although only the first is wanted.
    if (!records) return fail(records.error());
    // An empty list is a success without a value, which callers can tell from a failure.
    if (records->empty()) return std::optional<Record>();
    return std::optional<Record>(std::move(records->front()));
}

}  // namespace quillery
