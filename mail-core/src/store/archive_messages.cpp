/*
 * Reads rows of the message table: lists, counts, id checks and single lookups. A MessageQuery
 * becomes either one plain SELECT or, when its filter yields a full-text expression, a MatchQuery
 * with the expression and the remaining conditions; load_messages, count_messages and
 * filter_message_ids try the match first and fall back to the SELECT. SQL text and parameters grow
 * side by side, so a fragment has to append its values in the order of its question marks.
 * Statements run inside with_connection, and errors come back as a failed Result.
 */
#include <algorithm>
#include <span>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "filter/filter_sql.h"
#include "filter/search_terms.h"
#include "store/mail_archive.h"
#include "store/matching_rows.h"
#include "store/message_query.h"
#include "store/newest_matches.h"
#include "store/record_readers.h"

namespace quillery {

namespace {

// Ids bound per statement when a caller passes a list of message ids: well
// under SQLite's limit on the number of parameters of one statement.
constexpr std::size_t ids_per_statement = 500;

// Tests folder, role and exclusion in the same order as message_query_conditions, so the place and
// the SQL conditions describe the same rows. With a folderId and excludeTrashJunk both set, the
// folder wins and the exclusion is dropped.
SearchPlace place_of(const MessageQuery& query) {
    if (query.folderId) return {query.folderId, std::nullopt, false};
    if (query.role) return {std::nullopt, query.role, false};
    return {std::nullopt, std::nullopt, query.excludeTrashJunk};
}

// A list whose filter the full-text index can narrow, as a search read
// newest first: the query's own conditions (its words aside, which the
// match carries) and the match.
std::optional<MatchQuery> narrowed_by_match(const MessageQuery& query, std::string_view columns) {
    auto expression = filter_match_expression(query.filter);
    // No expression means the index can't narrow this filter; callers take the empty result as the
    // sign to run the plain SELECT.
    if (!expression) return std::nullopt;
    // Works on a copy because the full query is still needed: the callers build the plain SELECT
    // from it, words included, when there is no match.
    MessageQuery rest = query;
    rest.filter.words.clear();
    BuiltQuery built = message_query_conditions(rest);
    return MatchQuery{std::string(columns), std::move(built.sql), std::move(built.params), std::move(*expression),
                      place_of(query), query.limit};
}

// Appends one mark and one parameter per id: ids a and b give " AND id IN (?,?)" and two values at
// the end of params. The returned text must therefore follow the conditions whose values are
// already in params.
std::string id_list_condition(std::span<const std::string> ids, sql::Params& params) {
    std::string condition = " AND id IN (";
    for (const std::string& id : ids) {
        // Compares addresses, not values, so a repeated id still gets its comma: x, x gives "?,?".
        condition += &id == &ids.front() ? "?" : ",?";
        params.push_back(sql::text(id));
    }
    return condition + ")";
}

// Adds the ids a statement selects.
Result<void> add_ids(sql::Connection& connection, std::string_view statement, const sql::Params& params,
                     std::set<std::string>& ids) {
    // The id must be the statement's first column. The set is shared by successive calls and drops
    // duplicates; ids added before a failing row stay in it.
    return sql::for_each_row(connection, statement, params, [&](const sql::Statement& row) -> Result<void> {
        auto id = row.text_at(0);
        if (!id) return fail(id.error());
        ids.insert(std::move(*id));
        return {};
    });
}

// The given ids that are in the narrowed list.
Result<void> add_matching_ids(sql::Connection& connection, const MatchQuery& match, std::span<const std::string> ids,
                              std::set<std::string>& found) {
    // The match is shared by all chunks, so this chunk's ids go into a copy of its parameters.
    sql::Params params = match.params;
    const std::string conditions = match.conditions + id_list_condition(ids, params);
    auto rowids = read_matching_rowids(connection, conditions, params, match.expression);
    if (!rowids) return fail(rowids.error());
    if (rowids->empty()) return {};
    // The match gives rowids while the caller wants ids, hence a second statement. The rowids
    // travel as one JSON array, such as [3,8], so a long list still takes a single parameter;
    // being integers, they need no quoting.
    return add_ids(connection, "SELECT id FROM message WHERE rowid IN (SELECT value FROM json_each(?))",
                   {sql::text(fmt::format("[{}]", fmt::join(*rowids, ",")))}, found);
}

}  // namespace

// Each condition starts with " AND ", so the result only fits behind a WHERE that already has a
// term. A query for one folder and unread mail adds " AND folderId=? AND isSeen=0" with the folder
// as its value. The query's limit is not applied here.
BuiltQuery message_query_conditions(const MessageQuery& query) {
    BuiltQuery built;
    append_in_condition(built.sql, built.params, "accountId", query.accountIds);
    if (query.folderId) {
        built.sql += " AND folderId=?";
        built.params.push_back(sql::text(*query.folderId));
    } else if (query.role) {
        built.sql += " AND folderRole=?";
        built.params.push_back(sql::text(folder_role_text(*query.role)));
    } else if (query.excludeTrashJunk) {
        // Reached only when neither a folder nor a role is asked for, so a query for the trash
        // role still lists the trash.
        built.sql += " AND folderRole NOT IN ('trash','junk')";
    }
    append_filter_sql(query.filter, built.sql, built.params, utc_now());
    if (query.unreadOnly) built.sql += " AND isSeen=0";
    if (query.flaggedOnly) built.sql += " AND isFlagged=1";
    if (query.withAttachments) built.sql += " AND hasAttachments=1";
    return built;
}

BuiltQuery message_query_sql(const MessageQuery& query, std::string_view columns) {
    BuiltQuery conditions = message_query_conditions(query);
    // The constant 1 gives the leading " AND " something to follow and keeps the statement valid
    // when there are no conditions. The columns are pasted in as SQL text, not bound, so they must
    // come from code and not from user input.
    return {fmt::format("SELECT {} FROM message WHERE 1{}", columns, conditions.sql), std::move(conditions.params)};
}

// Both paths honour the limit: the match carries it inside MatchQuery, and the plain statement
// binds it.
Result<std::vector<MailMessage>> MailArchive::load_messages(const MessageQuery& query) const {
    if (auto match = narrowed_by_match(query, "*")) {
        return with_connection([&](sql::Connection& c) { return read_newest_matches(c, *match); });
    }
    BuiltQuery built = message_query_sql(query);
    // The limit's mark ends the statement, so its value has to be the last one pushed.
    built.sql += " ORDER BY date DESC LIMIT ?";
    built.params.push_back(sql::capped(query.limit));
    // A list is mostly as long as its limit; a huge limit is only a bound.
    const std::size_t expected_rows = std::min<std::uint64_t>(query.limit, 1'000);
    return with_connection([&](sql::Connection& c) { return read_message_rows(c, built.sql, built.params, expected_rows); });
}

// Counts all matching rows: query.limit plays no part on either path. With a match the rowids are
// read and their number taken; otherwise SQLite counts.
Result<std::int64_t> MailArchive::count_messages(const MessageQuery& query) const {
    if (auto match = narrowed_by_match(query, "rowid")) {
        return with_connection([&](sql::Connection& c) -> Result<std::int64_t> {
            auto rowids = read_matching_rowids(c, match->conditions, match->params, match->expression);
            if (!rowids) return fail(rowids.error());
            return static_cast<std::int64_t>(rowids->size());
        });
    }
    BuiltQuery built = message_query_sql(query, "COUNT(*)");
    return with_connection([&](sql::Connection& c) { return sql::query_count(c, built.sql, built.params); });
}

Result<std::set<std::string>> MailArchive::filter_message_ids(const std::vector<std::string>& ids,
                                                              const MessageFilter& filter) const {
    if (ids.empty()) return std::set<std::string>();
    MessageQuery query;
    query.filter = filter;
    // The match and the plain statement are each built once, before the loop, and only the id list
    // changes from chunk to chunk. The query holds just the filter on top of MessageQuery's
    // defaults.
    const auto match = narrowed_by_match(query, "rowid");
    BuiltQuery built = message_query_sql(query, "id");
    return with_connection([&](sql::Connection& c) -> Result<std::set<std::string>> {
        // One set collects the results of all chunks, so an id passed twice appears once even when
        // its copies fall into different chunks.
        std::set<std::string> found;
        for (std::size_t start = 0; start < ids.size(); start += ids_per_statement) {
            // A view into the caller's vector, with no copying. For 1200 ids the chunks start at
            // 0, 500 and 1000, and the last takes min(200, 500) = 200.
            const std::span<const std::string> chunk(ids.data() + start, std::min(ids.size() - start, ids_per_statement));
            Result<void> added;
            if (match) {
                added = add_matching_ids(c, *match, chunk, found);
            } else {
                // Each chunk starts from the filter's own parameters; appending to built.params
                // instead would leave the previous chunk's ids there and give more values than
                // marks.
                sql::Params params = built.params;
                const std::string statement = built.sql + id_list_condition(chunk, params);
                added = add_ids(c, statement, params, found);
            }
            // The first failing chunk ends the whole call, and what was found until then is not
            // returned.
            if (!added) return fail(added.error());
        }
        return found;
    });
}

// Splits the text into words and asks for messages that match them all: in SQLite's full-text
// syntax "*" marks a prefix and AND requires both sides. Text without any word gives an empty list
// without running a statement.
Result<std::vector<MailMessage>> MailArchive::find_messages(std::string_view text, const std::optional<IdSet>& accountIds,
                                                            std::uint64_t limit) const {
    const auto terms = word_terms(text);
    if (terms.empty()) return std::vector<MailMessage>();
    return match_messages(fts_expression(terms, "*", " AND "), accountIds, limit);
}

// The expression is used as it stands, so it must already be valid full-text syntax; find_messages
// builds it with fts_expression.
Result<std::vector<MailMessage>> MailArchive::match_messages(const std::string& expression,
                                                             const std::optional<IdSet>& accountIds,
                                                             std::uint64_t limit) const {
    // The empty place names no folder or role, so the match is narrowed by account alone.
    MatchQuery match{"*", {}, {}, expression, {}, limit};
    // "+" keeps the account index out of the plan: the match drives.
    append_in_condition(match.conditions, match.params, "+accountId", accountIds);
    return with_connection([&](sql::Connection& c) { return read_newest_matches(c, match); });
}

// Newest first, so a small limit picks the most recent messages. A message leaves this list only
// once its bodyFetched is set; calling again before that gives the same rows.
Result<std::vector<MailMessage>> MailArchive::messages_without_body(const std::string& folderId,
                                                                    std::uint64_t limit) const {
    return with_connection([&](sql::Connection& c) {
        return query_messages(c, "SELECT * FROM message WHERE folderId=? AND bodyFetched=0 ORDER BY date DESC LIMIT ?",
                             {sql::text(folderId), sql::capped(limit)});
    });
}

// Covers only messages whose folder has the sent role, which the name doesn't tell.
Result<std::vector<MailMessage>> MailArchive::messages_with_body(const std::optional<IdSet>& accountIds,
                                                                 std::uint64_t limit) const {
    MessageQuery query;
    query.role = FolderRole::sent;
    query.accountIds = accountIds;
    BuiltQuery built = message_query_sql(query);
    // Can be appended directly because the statement still ends in its WHERE conditions. The added
    // condition has no mark of its own, so the limit remains the last parameter.
    built.sql += " AND bodyFetched=1 ORDER BY date DESC LIMIT ?";
    built.params.push_back(sql::capped(limit));
    return with_connection([&](sql::Connection& c) { return query_messages(c, built.sql, built.params); });
}

// When several rows of the account share the messageId, one of them is returned; without an ORDER
// BY, which one is left to SQLite.
Result<std::optional<MailMessage>> MailArchive::message_by_message_id(const std::string& accountId,
                                                                      const std::string& messageId) const {
    return with_connection([&](sql::Connection& c) {
        return first_of(query_messages(c, "SELECT * FROM message WHERE accountId=? AND messageId=? LIMIT 1",
                             {sql::text(accountId), sql::text(messageId)}));
    });
}

Result<std::optional<MailMessage>> MailArchive::message_by_id(const std::string& id) const {
    return with_connection(
        [&](sql::Connection& c) { return first_of(query_messages(c, "SELECT * FROM message WHERE id=?", {sql::text(id)})); });
}

// The account is bound twice, once for each mark. Without an account both are NULL, the IS NULL
// test is true for every row, and all accounts are counted.
Result<std::int64_t> MailArchive::count_unread(const std::optional<std::string>& accountId, FolderRole role) const {
    return with_connection([&](sql::Connection& c) {
        return sql::query_count(c,
                                "SELECT COUNT(*) FROM message WHERE folderRole=? AND isSeen=0 AND (? IS NULL OR accountId=?)",
                                {sql::text(folder_role_text(role)), sql::optional_text(accountId),
                                 sql::optional_text(accountId)});
    });
}

// GROUP BY yields no row for an account without unread messages, so a key missing from the map
// means zero.
Result<std::map<std::string, std::int64_t>> MailArchive::unread_counts_by_account(FolderRole role) const {
    return with_connection([&](sql::Connection& c) -> Result<std::map<std::string, std::int64_t>> {
        std::map<std::string, std::int64_t> counts;
        auto read = sql::for_each_row(
            c, "SELECT accountId,COUNT(*) FROM message WHERE folderRole=? AND isSeen=0 GROUP BY accountId",
            {sql::text(folder_role_text(role))}, [&](const sql::Statement& row) -> Result<void> {
                auto account = row.text_at(0);
                if (!account) return fail(account.error());
                counts[std::move(*account)] = row.column_int64(1);
                return {};
            });
        if (!read) return fail(read.error());
        return counts;
    });
}

// The date is compared as text, which follows time order only while stored dates share the form of
// format_store_datetime. A message dated exactly at `since` is counted.
Result<std::int64_t> MailArchive::count_inbox_since(const std::optional<std::string>& accountId, UtcTime since) const {
    return with_connection([&](sql::Connection& c) {
        return sql::query_count(
            c, "SELECT COUNT(*) FROM message WHERE folderRole='inbox' AND date>=? AND (? IS NULL OR accountId=?)",
            {sql::text(format_store_datetime(since)), sql::optional_text(accountId), sql::optional_text(accountId)});
    });
}

}  // namespace quillery
