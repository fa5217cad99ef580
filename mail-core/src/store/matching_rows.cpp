/*
 * Collects the rowids of all messages that meet both a set of SQL conditions and a full-text
 * expression. A plan splits the expression: one part goes to the index and the rest is checked on
 * the rows that remain. When that check gives no list, the whole expression goes to the index
 * instead. Planning and reading run inside one transaction.
 */
#include "store/matching_rows.h"

#include <limits>

#include <fmt/format.h>

#include "store/checked_rows.h"
#include "store/match_plan.h"

namespace quillery {

namespace {

constexpr std::string_view index_match = " AND rowid IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)";

Result<std::vector<std::int64_t>> indexed_rowids(sql::Connection& connection, std::string_view conditions,
                                                 sql::Params params, const std::string& expression) {
    // The placeholder of index_match is the last one in the statement, so its text must follow the
    // parameters of the conditions. The list is this function's own copy, so the caller's stays as
    // it was.
    params.push_back(sql::text(expression));
    std::vector<std::int64_t> rowids;
    auto read = sql::for_each_row(connection, fmt::format("SELECT rowid FROM message WHERE 1{}{}", conditions, index_match),
                                  params, [&](const sql::Statement& row) -> Result<void> {
                                      rowids.push_back(row.column_int64(0));
                                      return {};
                                  });
    if (!read) return fail(read.error());
    return rowids;
}

Result<std::vector<std::int64_t>> planned_rowids(sql::Connection& connection, IndexTokens& tokens,
                                                 std::string_view conditions, const sql::Params& params,
                                                 std::string_view expression) {
    auto plan = plan_match(connection, tokens, expression);
    if (!plan) return fail(plan.error());
    if (plan->checked.empty()) return indexed_rowids(connection, conditions, params, plan->whole);
    std::string checked = fmt::format("SELECT {} FROM message WHERE 1{}", checked_columns, conditions);
    sql::Params checked_params = params;
    if (!plan->indexed.empty()) {
        checked += index_match;
        checked_params.push_back(sql::text(plan->indexed));
    }
    tokens.counts = {};
    // The limit is the largest 64-bit value because the caller needs all the rows, not a first
    // page.
    auto held = held_rowids(connection, tokens, plan->checked, checked, checked_params,
                            std::numeric_limits<std::uint64_t>::max());
    if (!held) return fail(held.error());
    // An empty value inside a successful result is no error: it sends the whole expression to the
    // index below.
    if (*held) return std::move(**held);
    // The prefixes are rare among those rows: the index finds them for less.
    return indexed_rowids(connection, conditions, params, plan->whole);
}

}  // namespace

Result<std::vector<std::int64_t>> read_matching_rowids(sql::Connection& connection, std::string_view conditions,
                                                       const sql::Params& params, std::string_view expression) {
    auto tokens = prepare_match_plans(connection);
    if (!tokens) return fail(tokens.error());
    // One read transaction: the words and the rows come from one state of the file.
    return sql::in_transaction(
        connection, [&] { return planned_rowids(connection, **tokens, conditions, params, expression); });
}

}  // namespace quillery
