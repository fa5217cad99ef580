// Records travel to and from their table rows through their JSON object
// form: the keys are the column names, and a fixed table of column kinds
// converts times, JSON-text columns and booleans. These routines work on a
// connection the calling operation has already locked.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/json.h"
#include "store/sqlite_connection.h"

namespace quillery {

struct ColumnKinds {
    std::vector<std::string_view> times;
    std::vector<std::string_view> json_texts;
    std::vector<std::string_view> booleans;
};

// A record table: its schema name (also the name in decoding errors) and kinds.
struct RecordTable {
    std::string_view name;
    ColumnKinds kinds;
};

namespace tables {
extern const RecordTable account;
extern const RecordTable folder;
extern const RecordTable message;
extern const RecordTable task;
extern const RecordTable label;
extern const RecordTable agent_draft;
extern const RecordTable agent_audit;
}  // namespace tables

using IdSet = std::set<std::string>;

// `"name"` with inner double quotes doubled.
std::string quote_identifier(std::string_view name);

// No set: nothing; an empty set: " AND 0"; otherwise " AND column IN (?,..)"
// with the ids bound in ascending byte order.
void append_in_condition(std::string& sql, sql::Params& params, std::string_view column,
                         const std::optional<IdSet>& ids);

// Converts every value first (nothing runs when one fails), then inserts the
// row or, on a conflict of id, updates every other column in place, so the
// row keeps its rowid and its cascades.
Result<void> upsert_record(sql::Connection& connection, const RecordTable& table, const Json& object);

// Each result row as a JSON object keyed by column name, values converted by
// the table's kinds.
Result<std::vector<Json>> query_json_rows(sql::Connection& connection, std::string_view sql,
                                          const sql::Params& params, const ColumnKinds& kinds);

// One result row as such a JSON object.
Result<Json> json_row(const sql::Statement& row, const ColumnKinds& kinds);

// A text that differs for any two rows whose stored values differ in type
// or bytes (the column names aside), and whether a row is the one a key was
// made of (without making its key).
std::string stored_row_key(const sql::Statement& row);
bool is_stored_row(const sql::Statement& row, std::string_view key);

// Hashes texts and looks them up by a view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The records of the last read of some rows, by the row's first column (its
// id), each with the row it was made from, so a caller that reads the same
// rows again and again (the data snapshot, after every job) converts only
// the rows that changed. The caller owns it; the store keeps nothing
// between its operations.
template <class Record>
struct RecordReuse {
    struct Kept {
        std::string row;
        Record record;
    };
    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> by_id;
};

template <class Record, class Decode>
Result<std::vector<Record>> query_records(sql::Connection& connection, const RecordTable& table,
                                          std::string_view sql, const sql::Params& params, Decode&& decode) {
    auto rows = query_json_rows(connection, sql, params, table.kinds);
    if (!rows) return fail(rows.error());
    std::vector<Record> records;
    records.reserve(rows->size());
    for (const Json& row : *rows) {
        Result<Record> record = decode(row);
        if (!record) return fail(record.error().context(fmt::format("Decode {} record", table.name)));
        records.push_back(std::move(*record));
    }
    return records;
}

// query_records for rows read again: a row stored as in the last read
// through `reuse` gives the record made then, without converting it.
template <class Record, class Decode>
Result<std::vector<Record>> query_records_reusing(sql::Connection& connection, const RecordTable& table,
                                                  std::string_view sql, const sql::Params& params, Decode&& decode,
                                                  RecordReuse<Record>& reuse) {
    auto statement = connection.prepare(sql);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    std::vector<Record> records;
    records.reserve(reuse.by_id.size());
    decltype(reuse.by_id) read;
    read.reserve(reuse.by_id.size());
    for (;;) {
        auto more = statement->step();
        if (!more) return fail(more.error());
        if (!*more) break;
        const std::string_view id =
            statement->column_type(0) == sql::ColumnType::text ? statement->column_text(0) : std::string_view();
        if (auto kept = reuse.by_id.find(id); kept != reuse.by_id.end() && is_stored_row(*statement, kept->second.row)) {
            records.push_back(kept->second.record);
            read.insert(reuse.by_id.extract(kept));
            continue;
        }
        auto row = json_row(*statement, table.kinds);
        if (!row) return fail(row.error());
        Result<Record> record = decode(*row);
        if (!record) return fail(record.error().context(fmt::format("Decode {} record", table.name)));
        records.push_back(std::move(*record));
        read.insert_or_assign(std::string(id), typename RecordReuse<Record>::Kept{stored_row_key(*statement), records.back()});
    }
    reuse.by_id = std::move(read);
    return records;
}

}  // namespace quillery
