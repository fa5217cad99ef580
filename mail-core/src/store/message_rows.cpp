/*
 * Moves messages between records and table rows without building JSON. Writing groups the messages
 * into multi-row upserts whose sizes are powers of two, binding the values by position. Reading
 * maps the selected columns to the known ones once, at the first row, then fills each record in
 * place. As soon as a row or the column set does not fit exactly, the direct result is dropped and
 * the same statement runs again through the JSON mapping, which then decides between a value and
 * an error. The column order of the enum, the name list and the bound values must stay the same.
 */
#include "store/message_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "core/utf8.h"
#include "models/json_form.h"
#include "store/row_mapping.h"

namespace quillery {

namespace {

// The columns of table `message`, in its order.
enum class Column {
    // The numeric value of each entry is its position in column_names and in Layout::index, so a
    // column added here must be added at the same place there and in append_values.
    id, accountId, folderId, folderRole, uid, messageId, inReplyTo, threadKey, subject, fromName, fromAddress,
    toList, ccList, date, isSeen, isFlagged, isAnswered, hasAttachments, snippet, textBody, htmlBody, bodyFetched,
    attachments,
};
// Both the column list of the INSERT and the lookup by name when reading come from this array. The
// names must match the selected names exactly, so a column renamed with AS in a query counts as
// unknown.
constexpr std::array<std::string_view, 23> column_names{
    "id",       "accountId", "folderId",  "folderRole", "uid",       "messageId",      "inReplyTo", "threadKey",
    "subject",  "fromName",  "fromAddress", "toList",   "ccList",    "date",           "isSeen",    "isFlagged",
    "isAnswered", "hasAttachments", "snippet", "textBody", "htmlBody", "bodyFetched", "attachments"};
constexpr std::size_t columns_per_row = column_names.size();

// These are the columns that may be NULL in the table. A statement may also leave them out;
// without any other column the direct reader gives up.
bool is_optional(Column column) {
    return column == Column::messageId || column == Column::inReplyTo || column == Column::fromName ||
           column == Column::textBody || column == Column::htmlBody;
}

// ---- writing ----

// Rows per statement: powers of two up to 32, so a batch of any size uses
// a handful of cached statements and stays under SQLite's parameter limit.
std::string upsert_text(std::size_t rows) {
    // The names and the placeholders grow together, so the row group has one question mark for
    // each column. For two rows the text ends in "VALUES(?,...,?),(?,...,?)" with 46 placeholders.
    std::string columns;
    std::string row = "(";
    for (std::string_view name : column_names) {
        if (!columns.empty()) {
            columns += ',';
            row += ',';
        }
        columns += name;
        row += '?';
    }
    row += ')';
    std::string text = "INSERT INTO message(" + columns + ") VALUES";
    for (std::size_t i = 0; i < rows; ++i) text += (i == 0 ? "" : ",") + row;
    // Only a clash on id becomes an update. The WHERE leaves a row with equal flags untouched, so
    // syncing the same message again writes nothing and fires no update trigger.
    text +=
        " ON CONFLICT(id) DO UPDATE SET isSeen=excluded.isSeen,isFlagged=excluded.isFlagged,"
        "isAnswered=excluded.isAnswered WHERE isSeen<>excluded.isSeen OR isFlagged<>excluded.isFlagged OR "
        "isAnswered<>excluded.isAnswered";
    return text;
}

// The statement for the largest power of two of rows at most `left`, and
// that number of rows.
std::pair<const std::string&, std::size_t> upsert_for(std::size_t left) {
    // Built once, on first use, and kept until the program ends: the pair returned below holds a
    // reference into this array. The largest text, 32 rows of 23 columns, has 736 parameters.
    static const std::array<std::string, 6> texts = [] {
        std::array<std::string, 6> built;
        for (std::size_t i = 0; i < built.size(); ++i) built[i] = upsert_text(std::size_t{1} << i);
        return built;
    }();
    // With 40 rows left the power climbs to 5 and stops at the end of the array, giving 32 rows;
    // the 8 that remain then give power 3. The caller must have at least one row left, since the
    // smallest answer is one row.
    std::size_t power = 0;
    while (power + 1 < texts.size() && (std::size_t{2} << power) <= left) ++power;
    return {texts[power], std::size_t{1} << power};
}

// The values are bound by position alone, so the order must be that of column_names. A swapped
// pair of text fields would be stored without an error.
void append_values(sql::Params& params, const MailMessage& m) {
    params.push_back(sql::text(m.id));
    params.push_back(sql::text(m.accountId));
    params.push_back(sql::text(m.folderId));
    params.push_back(sql::text(to_string(m.folderRole)));
    params.push_back(sql::integer(m.uid));
    params.push_back(sql::optional_text(m.messageId));
    params.push_back(sql::optional_text(m.inReplyTo));
    params.push_back(sql::text(m.threadKey));
    params.push_back(sql::text(m.subject));
    params.push_back(sql::optional_text(m.fromName));
    params.push_back(sql::text(m.fromAddress));
    params.push_back(sql::text(list_to_json_text(m.toList)));
    params.push_back(sql::text(list_to_json_text(m.ccList)));
    params.push_back(sql::text(format_store_datetime(m.date)));
    params.push_back(sql::boolean(m.isSeen));
    params.push_back(sql::boolean(m.isFlagged));
    params.push_back(sql::boolean(m.isAnswered));
    params.push_back(sql::boolean(m.hasAttachments));
    params.push_back(sql::text(m.snippet));
    params.push_back(sql::optional_text(m.textBody));
    params.push_back(sql::optional_text(m.htmlBody));
    params.push_back(sql::boolean(m.bodyFetched));
    params.push_back(sql::text(list_to_json_text(m.attachments)));
}

// ---- reading ----

// Where each column of the record sits in the statement (-1: not selected).
struct Layout {
    std::array<int, columns_per_row> index{};
    std::vector<int> others;  // columns the record does not know
};

// Gives no layout when a required column is missing or a known one appears twice; the caller then
// takes the JSON path. Optional columns that are missing keep -1, and unknown columns are only
// remembered for a later check.
std::optional<Layout> layout_of(const sql::Statement& row) {
    Layout layout;
    layout.index.fill(-1);
    for (int i = 0; i < row.column_count(); ++i) {
        const std::string_view name = row.column_name(i);
        auto known = std::find(column_names.begin(), column_names.end(), name);
        if (known == column_names.end()) {
            layout.others.push_back(i);
            continue;
        }
        int& slot = layout.index[static_cast<std::size_t>(known - column_names.begin())];
        if (slot >= 0) return std::nullopt;  // a name given twice: the last would win
        slot = i;
    }
    for (std::size_t c = 0; c < columns_per_row; ++c) {
        if (layout.index[c] < 0 && !is_optional(static_cast<Column>(c))) return std::nullopt;
    }
    return layout;
}

// The type is asked before the text, because SQLite would otherwise turn a number into text
// without complaint. NULL, a blob, a number or invalid UTF-8 all give no value, and the row is
// refused.
std::optional<std::string_view> text_of(const sql::Statement& row, int index) {
    if (row.column_type(index) != sql::ColumnType::text) return std::nullopt;
    std::string_view text = row.column_text(index);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

bool read_text(const sql::Statement& row, int index, std::string& out) {
    auto text = text_of(row, index);
    if (!text) return false;
    out.assign(*text);
    return true;
}

// Valid until the statement moves on: for columns parsed on the spot.
bool read_view(const sql::Statement& row, int index, std::string_view& out) {
    auto text = text_of(row, index);
    if (!text) return false;
    out = *text;
    return true;
}

// A column that was not selected reads the same as NULL. A value that is present but is not valid
// text still refuses the row.
bool read_optional_text(const sql::Statement& row, int index, std::optional<std::string>& out) {
    if (index < 0 || row.column_type(index) == sql::ColumnType::null) {
        out.reset();
        return true;
    }
    auto text = text_of(row, index);
    if (!text) return false;
    out.emplace(*text);
    return true;
}

// Any integer other than zero counts as true; NULL or text refuses the row.
bool read_boolean(const sql::Statement& row, int index, bool& out) {
    if (row.column_type(index) != sql::ColumnType::integer) return false;
    out = row.column_int64(index) != 0;
    return true;
}

template <class T>
bool read_list(const sql::Statement& row, int index, std::vector<T>& out) {
    auto text = text_of(row, index);
    if (!text) return false;
    // Most recipient and attachment lists are empty: no parser needed.
    if (*text == "[]") {
        out.clear();
        return true;
    }
    // A list that does not parse is not reported here: the refusal leads to the second read, whose
    // mapping words the error.
    auto list = list_from_json_text<T>(*text);
    if (!list) return false;
    out = std::move(*list);
    return true;
}

// The JSON mapping would only check the columns it does not know.
bool others_acceptable(const sql::Statement& row, const std::vector<int>& others) {
    for (int i : others) {
        switch (row.column_type(i)) {
            case sql::ColumnType::text:
            case sql::ColumnType::blob:
                if (!is_valid_utf8(row.column_text(i))) return false;
                break;
            case sql::ColumnType::real:
                if (!std::isfinite(row.column_double(i))) return false;
                break;
            default: break;
        }
    }
    return true;
}

// Fills the record in place, where the list keeps it.
bool read_message(const sql::Statement& row, const Layout& layout, MailMessage& m) {
    // Only the optional readers accept an index of -1. The others rely on layout_of having refused
    // any statement without their column.
    auto at = [&](Column c) { return layout.index[static_cast<std::size_t>(c)]; };
    std::string_view role;
    std::string_view date;
    // The chain stops at the first column that does not fit and leaves the record half filled, so
    // the caller must discard it. The role and the date are views into the current row and have to
    // be parsed before the statement steps again. For uid only the type is tested here; its value
    // is read further down.
    bool read = read_text(row, at(Column::id), m.id) && read_text(row, at(Column::accountId), m.accountId) &&
                read_text(row, at(Column::folderId), m.folderId) && read_view(row, at(Column::folderRole), role) &&
                row.column_type(at(Column::uid)) == sql::ColumnType::integer &&
                read_optional_text(row, at(Column::messageId), m.messageId) &&
                read_optional_text(row, at(Column::inReplyTo), m.inReplyTo) &&
                read_text(row, at(Column::threadKey), m.threadKey) && read_text(row, at(Column::subject), m.subject) &&
                read_optional_text(row, at(Column::fromName), m.fromName) &&
                read_text(row, at(Column::fromAddress), m.fromAddress) &&
                read_list(row, at(Column::toList), m.toList) && read_list(row, at(Column::ccList), m.ccList) &&
                read_view(row, at(Column::date), date) && read_boolean(row, at(Column::isSeen), m.isSeen) &&
                read_boolean(row, at(Column::isFlagged), m.isFlagged) &&
                read_boolean(row, at(Column::isAnswered), m.isAnswered) &&
                read_boolean(row, at(Column::hasAttachments), m.hasAttachments) &&
                read_text(row, at(Column::snippet), m.snippet) &&
                read_optional_text(row, at(Column::textBody), m.textBody) &&
                read_optional_text(row, at(Column::htmlBody), m.htmlBody) &&
                read_boolean(row, at(Column::bodyFetched), m.bodyFetched) &&
                read_list(row, at(Column::attachments), m.attachments) && others_acceptable(row, layout.others);
    if (!read) return false;
    auto folder_role = parse_folder_role(role);
    auto moment = parse_store_datetime(date);
    if (!folder_role || !moment) return false;
    m.folderRole = *folder_role;
    m.uid = row.column_int64(at(Column::uid));
    m.date = *moment;
    return true;
}

// None when a row needs the JSON mapping's verdict.
Result<std::optional<std::vector<MailMessage>>> read_directly(sql::Connection& connection, std::string_view sql,
                                                              const sql::Params& params, std::size_t expected_rows) {
    using Direct = std::optional<std::vector<MailMessage>>;
    // There are three outcomes: an error from the database, an empty value that asks for the JSON
    // mapping, or the finished list. Database errors are passed on and do not lead to a second
    // read.
    auto statement = connection.prepare(sql);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    std::optional<Layout> layout;
    std::vector<MailMessage> messages;
    messages.reserve(expected_rows);
    for (;;) {
        auto more = statement->step();
        if (!more) return fail(more.error());
        if (!*more) break;
        // The columns are the same for all rows of a statement, so the layout is found once. A
        // statement without rows never gets here and returns an empty list, not a request for the
        // other mapping.
        if (!layout) layout = layout_of(*statement);
        if (!layout) return Direct();
        // The record is added before it is filled, which avoids a move. If it is refused, the
        // whole list goes with it, including the rows already read.
        if (!read_message(*statement, *layout, messages.emplace_back())) return Direct();
    }
    return Direct(std::move(messages));
}

}  // namespace

Result<void> write_message_rows(sql::Connection& connection, const std::vector<MailMessage>& messages) {
    sql::Params params;
    // A batch of 45 messages runs as 32, 8, 4 and 1 rows. An empty batch runs nothing. If an id
    // occurs twice in the batch, the later message only sets the flags of the row the earlier one
    // inserted.
    for (std::size_t next = 0; next < messages.size();) {
        const auto [statement, rows] = upsert_for(messages.size() - next);
        params.clear();
        for (std::size_t i = next; i < next + rows; ++i) append_values(params, messages[i]);
        // An error leaves the statements before it done; undoing them is up to the caller's
        // transaction.
        if (auto done = connection.run(statement, params); !done) return done;
        next += rows;
    }
    return {};
}

Result<std::vector<MailMessage>> read_message_rows(sql::Connection& connection, std::string_view sql,
                                                   const sql::Params& params, std::size_t expected_rows) {
    auto direct = read_directly(connection, sql, params, expected_rows);
    if (!direct) return fail(direct.error());
    if (*direct) return std::move(**direct);
    // Runs the same text with the same parameters from the first row, so nothing from the direct
    // attempt is mixed into the result.
    return query_records<MailMessage>(connection, tables::message, sql, params,
                                      [](const Json& row) { return from_json<MailMessage>(row); });
}

}  // namespace quillery
