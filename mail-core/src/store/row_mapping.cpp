/*
 * Converts records between JSON objects and SQLite rows, and makes byte keys that tell whether a
 * row has changed. Writing passes each JSON value through to_sql_value and binds the results to
 * one upsert; reading steps a statement and passes each column through column_value. Both
 * directions consult the same column kinds, so a column's entry there decides its stored form and
 * its JSON form together. The row keys bypass this conversion and work on the stored values
 * directly.
 */
#include "store/row_mapping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/utf8.h"
#include "models/json_form.h"
#include "models/store_time.h"

namespace quillery {

namespace tables {
// The three lists are times, JSON texts and booleans, in that order. A boolean column left out of
// its list is still written as 1 or 0 but reads back as a number.
const RecordTable account{"account", {{"lastSyncAt"}, {"signatureConfig"}, {}}};
const RecordTable folder{"folder", {}};
const RecordTable message{"message",
                          {{"date"},
                           {"toList", "ccList", "attachments"},
                           {"isSeen", "isFlagged", "isAnswered", "hasAttachments", "bodyFetched"}}};
const RecordTable task{"task", {{"dueDate", "sourceDate", "createdAt", "updatedAt", "completedAt"}, {"labels"}, {}}};
const RecordTable label{"label", {}};
const RecordTable agent_draft{"agentDraft", {{"createdAt"}, {}, {}}};
const RecordTable agent_audit{"agentAudit", {{"at"}, {}, {"allowed"}}};
}  // namespace tables

namespace {

bool has(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The kinds are asked before the value's own type, so a plain string in a JSON-text column is
// stored as JSON text, not as it stands. An array or object in a column that is not listed there
// matches nothing below and fails.
Result<sql::Value> to_sql_value(const std::string& key, const Json& value, const ColumnKinds& kinds) {
    if (value.is_null()) return sql::Value(sql::Null{});
    if (has(kinds.json_texts, key)) return sql::Value(compact_json_text(value));
    // Parsed and formatted again, so that a bad date stops the write and stored times share one
    // form.
    if (has(kinds.times, key)) {
        if (!value.is_string()) return fail(fmt::format("Invalid date field {}", key));
        auto moment = parse_store_datetime(value.get_ref<const std::string&>());
        if (!moment) return fail(moment.error());
        return sql::Value(format_store_datetime(*moment));
    }
    if (value.is_boolean()) return sql::boolean(value.get<bool>());
    // Tested before is_number_integer, which is also true for unsigned values.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        // SQLite integers are signed 64-bit. 9223372036854775807 still fits; one more is stored as
        // a real, which cannot hold every digit of numbers that large.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return sql::Value(static_cast<double>(n));
        }
        return sql::Value(static_cast<std::int64_t>(n));
    }
    if (value.is_number_integer()) return sql::Value(value.get<std::int64_t>());
    if (value.is_number_float()) return sql::Value(value.get<double>());
    if (value.is_string()) return sql::Value(value.get<std::string>());
    return fail(fmt::format("Unsupported field {}", key));
}

Result<Json> column_value(const sql::Statement& row, int index, std::string_view name, const ColumnKinds& kinds) {
    switch (row.column_type(index)) {
        case sql::ColumnType::null: return Json(nullptr);
        case sql::ColumnType::integer:
            // Only integers become booleans here; a NULL in a boolean column has already been
            // returned as JSON null.
            if (has(kinds.booleans, name)) return Json(row.column_int64(index) != 0);
            return Json(row.column_int64(index));
        case sql::ColumnType::real: {
            const double d = row.column_double(index);
            // JSON has no form for infinity, so it is refused here rather than lost when the
            // object is written out.
            if (!std::isfinite(d)) return fail(fmt::format("Non-finite number {}", name));
            return Json(d);
        }
        case sql::ColumnType::text:
        case sql::ColumnType::blob: break;
    }
    const std::string_view text = row.column_text(index);
    // Checked before any text is used, blobs included, since JSON strings must be valid UTF-8.
    if (!is_valid_utf8(text)) return fail(fmt::format("Invalid UTF-8 sequence in column {}", name));
    if (has(kinds.times, name)) {
        auto moment = parse_store_datetime(text);
        if (!moment) return fail(moment.error().context(fmt::format("Invalid date {}", name)));
        return Json(format_json_time(*moment));
    }
    if (has(kinds.json_texts, name)) {
        // With exceptions turned off, a parse error gives a discarded value. An empty text is such
        // an error, while a NULL column is not.
        Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return fail(fmt::format("Invalid JSON text in column {}", name));
        return parsed;
    }
    return Json(std::string(text));
}

}  // namespace

// For example, a"b becomes "a""b", so a quote in the name cannot end the identifier early.
std::string quote_identifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The text starts with AND, so the statement must already have a WHERE condition. Ids are appended
// to params, so earlier placeholders must have their values there first. The ids b and a for
// column x give " AND x IN (?,?)" with a and then b appended. The column goes in as written,
// without quoting.
void append_in_condition(std::string& sql, sql::Params& params, std::string_view column,
                         const std::optional<IdSet>& ids) {
    if (!ids) return;
    if (ids->empty()) {
        sql += " AND 0";
        return;
    }
    sql += fmt::format(" AND {} IN (", column);
    bool first = true;
    for (const std::string& id : *ids) {  // std::set orders by bytes
        sql += first ? "?" : ",?";
        first = false;
        params.push_back(sql::text(id));
    }
    sql += ")";
}

// The object {"id":"a","name":"x"} for label gives INSERT INTO "label"("id","name") VALUES(?,?) ON
// CONFLICT(id) DO UPDATE SET "name"=excluded."name". A column whose key is absent keeps its stored
// value on an update. The object needs a key besides id, or the SET list would be empty.
Result<void> upsert_record(sql::Connection& connection, const RecordTable& table, const Json& object) {
    if (!object.is_object()) return fail("Expected a database record");
    std::string columns;
    std::string marks;
    std::string updates;
    sql::Params params;
    const std::string quoted_id = quote_identifier("id");
    for (const auto& [key, value] : object.items()) {
        auto converted = to_sql_value(key, value, table.kinds);
        if (!converted) return fail(converted.error());
        // Pushed in the same pass that adds the column and its mark, which keeps the three lists
        // in step.
        params.push_back(std::move(*converted));
        const std::string column = quote_identifier(key);
        if (!columns.empty()) {
            columns += ',';
            marks += ',';
        }
        columns += column;
        marks += '?';
        if (column != quoted_id) {
            if (!updates.empty()) updates += ',';
            updates += fmt::format("{}=excluded.{}", column, column);
        }
    }
    const std::string statement = fmt::format("INSERT INTO {}({}) VALUES({}) ON CONFLICT(id) DO UPDATE SET {}",
                                              quote_identifier(table.name), columns, marks, updates);
    return connection.run(statement, params);
}

Result<std::vector<Json>> query_json_rows(sql::Connection& connection, std::string_view sql,
                                          const sql::Params& params, const ColumnKinds& kinds) {
    auto statement = connection.prepare(sql);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    std::vector<Json> rows;
    for (;;) {
        auto more = statement->step();
        if (!more) return fail(more.error());
        if (!*more) break;
        auto row = json_row(*statement, kinds);
        if (!row) return fail(row.error());
        rows.push_back(std::move(*row));
    }
    return rows;
}

Result<Json> json_row(const sql::Statement& row, const ColumnKinds& kinds) {
    Json object = Json::object();
    for (int i = 0; i < row.column_count(); ++i) {
        const std::string_view name = row.column_name(i);
        auto value = column_value(row, i, name, kinds);
        if (!value) return fail(value.error());
        // When two result columns share a name, as a join can produce, the later value replaces
        // the earlier one.
        object[std::string(name)] = std::move(*value);
    }
    return object;
}

namespace {

// Each column as its type's digit, then its value: eight bytes for a number,
// or eight bytes of length and the bytes of a text or blob.
template <class Out>
void write_stored_row(const sql::Statement& row, Out&& out) {
    // Shifts fix the order as lowest byte first on any machine: 258 is written as 2, 1 and six
    // zero bytes.
    const auto word = [&out](std::uint64_t value) {
        char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        out(std::string_view(bytes, 8));
    };
    for (int i = 0; i < row.column_count(); ++i) {
        const sql::ColumnType type = row.column_type(i);
        const char tag = static_cast<char>('0' + static_cast<int>(type));
        out(std::string_view(&tag, 1));
        switch (type) {
            case sql::ColumnType::null: break;
            case sql::ColumnType::integer: word(static_cast<std::uint64_t>(row.column_int64(i))); break;
            // The bits are kept, not the number, so 0.0 and -0.0 count as different.
            case sql::ColumnType::real: word(std::bit_cast<std::uint64_t>(row.column_double(i))); break;
            case sql::ColumnType::text:
            case sql::ColumnType::blob: {
                const std::string_view bytes = row.column_text(i);
                // The length keeps neighbouring columns apart: without it, a blob's bytes could be
                // read as the tag and value of the next column.
                word(bytes.size());
                out(bytes);
                break;
            }
        }
    }
}

}  // namespace

std::string stored_row_key(const sql::Statement& row) {
    std::string key;
    write_stored_row(row, [&key](std::string_view piece) { key.append(piece); });
    return key;
}

// Replays the pieces stored_row_key would join and strips each from the front of the key, so the
// two agree because they share one writer.
bool is_stored_row(const sql::Statement& row, std::string_view key) {
    bool same = true;
    write_stored_row(row, [&](std::string_view piece) {
        if (!same) return;
        same = key.starts_with(piece);
        // After a mismatch the piece may be longer than what is left of the key, so nothing is
        // removed.
        key.remove_prefix(same ? piece.size() : 0);
    });
    // Bytes left over mean the key came from a row with more in it.
    return same && key.empty();
}

}  // namespace quillery
