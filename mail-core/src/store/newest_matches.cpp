#include "store/newest_matches.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "filter/filter_sql.h"
#include "store/checked_rows.h"
#include "store/match_plan.h"
#include "store/message_rows.h"

namespace quillery {

namespace {

// A block of the walk grows with what the earlier ones found, within these.
constexpr std::uint64_t smallest_block = 64;
constexpr std::uint64_t first_block_most = 4096;
constexpr std::uint64_t largest_block = 65536;
// A block's rowids are asked for by ranges: one range per run of rowids with
// no gap wider than this (rows stored in one sync lie close together). More
// ranges than the most mean rowid order does not follow date order, and
// asking the index block by block would then cost more than ordering.
constexpr std::uint64_t widest_gap = 4096;
constexpr std::size_t most_ranges = 8;
// At most this many matches (or four per row still wanted) are ordered
// whole, once the walk shows that the matches are few.
constexpr std::uint64_t few_matches = 1000;

constexpr std::string_view match_order = " ORDER BY date DESC,rowid DESC";

// One row's place in the date order: (date, rowid), as the indexes hold it.
struct Position {
    std::string date;
    std::int64_t rowid = 0;
};

bool newer(const Position& a, const Position& b) {
    if (a.date != b.date) return a.date > b.date;
    return a.rowid > b.rowid;
}

struct RowidRange {
    std::int64_t low = 0;
    std::int64_t high = 0;
};

struct Block {
    Position first;  // the newest row
    Position last;   // the oldest row
    std::vector<std::int64_t> rowids;
    std::uint64_t count = 0;
    // A row whose date is not text came up: such rows order outside the
    // text dates, so the walk stops and the match is ordered instead.
    bool untyped = false;
};

// The rows of a place newest first, merged from one date-index scan per
// folder or role.
class DateWalk {
public:
    static Result<DateWalk> open(sql::Connection& connection, const SearchPlace& place) {
        DateWalk walk;
        if (place.folder_id) {
            if (auto added = walk.add(connection, "folderId", sql::text(*place.folder_id)); !added) return fail(added.error());
            return walk;
        }
        if (place.role) {
            if (auto added = walk.add(connection, "folderRole", sql::text(folder_role_text(*place.role))); !added)
                return fail(added.error());
            return walk;
        }
        // Each stored role, found by a skip through the role index.
        auto roles = sql::for_each_row(
            connection,
            "WITH RECURSIVE r(role) AS (SELECT min(folderRole) FROM message UNION ALL SELECT (SELECT min(folderRole) "
            "FROM message WHERE folderRole>r.role) FROM r WHERE r.role IS NOT NULL) SELECT role FROM r WHERE role "
            "IS NOT NULL",
            {}, [&](const sql::Statement& row) -> Result<void> {
                if (row.column_type(0) != sql::ColumnType::text) {
                    walk.untyped_role_ = true;
                    return {};
                }
                const std::string role(row.column_text(0));
                if (place.exclude_trash_junk && (role == "trash" || role == "junk")) return {};
                return walk.add(connection, "folderRole", sql::text(role));
            });
        if (!roles) return fail(roles.error());
        return walk;
    }

    // Whether a role that is not text was found: its rows are not walked.
    bool untyped_role() const { return untyped_role_; }

    Result<Block> gather(std::uint64_t most) {
        Block block;
        while (block.count < most) {
            Stream* head = nullptr;
            for (Stream& stream : streams_)
                if (stream.current && (!head || newer(*stream.current, *head->current))) head = &stream;
            if (!head) break;
            if (head->untyped) {
                block.untyped = true;
                break;
            }
            const Position& at = *head->current;
            if (block.count == 0) block.first = at;
            block.last = at;
            block.rowids.push_back(at.rowid);
            ++block.count;
            if (auto stepped = head->advance(); !stepped) return fail(stepped.error());
        }
        return block;
    }

private:
    struct Stream {
        sql::Statement statement;
        std::optional<Position> current;
        bool untyped = false;

        Result<void> advance() {
            auto more = statement.step();
            if (!more) return fail(more.error());
            if (!*more) {
                current.reset();
                return {};
            }
            if (statement.column_type(0) != sql::ColumnType::text) {
                untyped = true;
                current = Position{};
                return {};
            }
            current = Position{std::string(statement.column_text(0)), statement.column_int64(1)};
            return {};
        }
    };

    Result<void> add(sql::Connection& connection, std::string_view column, sql::Value value) {
        auto statement = connection.prepare(
            fmt::format("SELECT date,rowid FROM message WHERE {}=?{}", column, match_order));
        if (!statement) return fail(statement.error());
        if (auto bound = statement->bind({std::move(value)}); !bound) return bound;
        streams_.push_back(Stream{std::move(*statement), std::nullopt, false});
        return streams_.back().advance();
    }

    std::vector<Stream> streams_;
    bool untyped_role_ = false;
};

// The block's rowids as ranges, at most most_ranges + 1 of them (more: too many).
std::vector<RowidRange> rowid_ranges(std::vector<std::int64_t> rowids) {
    std::sort(rowids.begin(), rowids.end());
    std::vector<RowidRange> ranges;
    for (std::int64_t rowid : rowids) {
        // Sorted, so the difference is the distance, however far apart.
        if (ranges.empty() ||
            static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(ranges.back().high) > widest_gap) {
            if (ranges.size() > most_ranges) break;
            ranges.push_back({rowid, rowid});
        }
        ranges.back().high = rowid;
    }
    return ranges;
}

void push_position(sql::Params& params, const Position& at) {
    params.push_back(sql::text(at.date));
    params.push_back(sql::integer(at.rowid));
}

// One way of asking for a search's rows: what the index is asked and the
// short prefixes checked on its rows. With prefixes to check and nothing to
// ask, every row is a candidate.
struct Source {
    std::string expression;
    std::vector<std::string> checked;

    bool asks_index() const { return !expression.empty() || checked.empty(); }
};

// The rows a read considers: conditions added to the query's, each as
// " AND <condition>", and their parameters.
struct Candidates {
    std::string conditions;
    sql::Params params;
};

// The block's candidates: the rows the index gives for the block's rowid
// ranges only (without an expression, the block's own rows), held to the
// block's dates.
Candidates block_candidates(const Source& source, const Block& block, const std::vector<RowidRange>& ranges) {
    Candidates candidates;
    if (!source.asks_index()) {
        candidates.conditions = " AND rowid IN (SELECT value FROM json_each(?))";
        candidates.params.push_back(sql::text(fmt::format("[{}]", fmt::join(block.rowids, ","))));
    } else {
        candidates.conditions = " AND rowid IN (";
        for (const RowidRange& range : ranges) {
            if (&range != &ranges.front()) candidates.conditions += " UNION ALL ";
            candidates.conditions += "SELECT rowid FROM messageFts WHERE messageFts MATCH ? AND rowid BETWEEN ? AND ?";
            candidates.params.push_back(sql::text(source.expression));
            candidates.params.push_back(sql::integer(range.low));
            candidates.params.push_back(sql::integer(range.high));
        }
        candidates.conditions += ")";
    }
    candidates.conditions += " AND (date,rowid)<=(?,?) AND (date,rowid)>=(?,?)";
    push_position(candidates.params, block.first);
    push_position(candidates.params, block.last);
    return candidates;
}

// Every match older than `below` (all of them without it); the source asks
// the index something.
Candidates rest_candidates(const Source& source, const std::optional<Position>& below) {
    Candidates candidates{" AND rowid IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)",
                          {sql::text(source.expression)}};
    if (below) {
        candidates.conditions += " AND (date,rowid)<(?,?)";
        push_position(candidates.params, *below);
    }
    return candidates;
}

// The query's candidate rows that hold the source's short prefixes, newest
// first, at most `wanted`, added to `rows`. False when the check gave up
// (the prefixes are rare among the rows: the walk then asks the index for
// the whole query), nothing being added.
Result<bool> read_candidates(sql::Connection& connection, const MatchQuery& query, const Source& source,
                             IndexTokens& tokens, const Candidates& candidates, std::uint64_t wanted,
                             std::vector<MailMessage>& rows) {
    const std::string from =
        fmt::format(" FROM message WHERE 1{}{}{}", query.conditions, candidates.conditions, match_order);
    sql::Params params = query.params;
    params.insert(params.end(), candidates.params.begin(), candidates.params.end());
    std::string text;
    if (source.checked.empty()) {
        text = fmt::format("SELECT {}{} LIMIT ?", query.columns, from);
        params.push_back(sql::capped(wanted));
    } else {
        const std::string checked = fmt::format("SELECT {}{}", checked_columns, from);
        auto held = held_rowids(connection, tokens, source.checked, checked, params, wanted);
        if (!held) return fail(held.error());
        if (!*held) return false;
        if ((*held)->empty()) return true;
        // The rows that held, read whole.
        text = fmt::format("SELECT {} FROM message WHERE rowid IN (SELECT value FROM json_each(?)){}", query.columns,
                           match_order);
        params = {sql::text(fmt::format("[{}]", fmt::join(**held, ",")))};
    }
    auto read = read_message_rows(connection, text, params);
    if (!read) return fail(read.error());
    std::move(read->begin(), read->end(), std::back_inserter(rows));
    return true;
}

// Whether the expression matches at most `most` messages.
Result<bool> matches_at_most(sql::Connection& connection, const std::string& expression, std::uint64_t most) {
    auto count = sql::query_count(
        connection, "SELECT COUNT(*) FROM (SELECT 1 FROM messageFts WHERE messageFts MATCH ? LIMIT ?)",
        {sql::text(expression), sql::capped(most + 1)});
    if (!count) return fail(count.error());
    return static_cast<std::uint64_t>(*count) <= most;
}

Result<std::vector<MailMessage>> read_in_date_order(sql::Connection& connection, const MatchQuery& query,
                                                    const MatchPlan& plan, IndexTokens& tokens) {
    std::vector<MailMessage> rows;
    const Source whole{plan.whole, {}};
    Source source{plan.indexed, plan.checked};
    tokens.counts = {};
    const auto read = [&](const Source& from, const Candidates& candidates, std::uint64_t wanted) {
        return read_candidates(connection, query, from, tokens, candidates, wanted, rows);
    };
    auto walk = DateWalk::open(connection, query.place);
    if (!walk) return fail(walk.error());
    std::optional<Position> read_down_to;  // every match newer than it is in `rows`
    if (walk->untyped_role()) {
        if (auto rest = read(whole, rest_candidates(whole, std::nullopt), query.limit); !rest) return fail(rest.error());
        return rows;
    }
    std::uint64_t block_size =
        std::clamp<std::uint64_t>(std::min(query.limit, first_block_most) * 4, smallest_block, first_block_most);
    std::uint64_t walked = 0;
    bool counted = false;
    std::optional<Block> again;  // read again with the whole query
    for (;;) {
        const std::uint64_t wanted = query.limit - rows.size();
        auto block = again ? Result<Block>(std::move(*again)) : walk->gather(block_size);
        again.reset();
        if (!block) return fail(block.error());
        const std::vector<RowidRange> ranges =
            source.asks_index() ? rowid_ranges(block->rowids) : std::vector<RowidRange>{};
        // Ordering whole asks the index for every match at once, short prefixes included.
        if (block->untyped || ranges.size() > most_ranges) {
            if (auto rest = read(whole, rest_candidates(whole, read_down_to), wanted); !rest) return fail(rest.error());
            return rows;
        }
        if (block->count == 0) return rows;
        auto held = read(source, block_candidates(source, *block, ranges), wanted);
        if (!held) return fail(held.error());
        if (!*held) {
            source = whole;
            counted = false;
            again = std::move(*block);
            continue;
        }
        if (rows.size() >= query.limit) return rows;
        read_down_to = block->last;
        walked += block->count;

        // How far the walk would still go at the density found so far; when
        // that is far and the matches are few, ordering them is cheaper.
        const std::uint64_t still = query.limit - rows.size();
        const double projected = rows.empty() ? static_cast<double>(largest_block) * 1024
                                              : static_cast<double>(still) * static_cast<double>(walked) /
                                                    static_cast<double>(rows.size());
        if (!counted && source.asks_index() &&
            projected > static_cast<double>(std::max(walked * 4, largest_block / 8))) {
            counted = true;
            const std::uint64_t most = std::max(few_matches, std::min(still, largest_block) * 4);
            auto few = matches_at_most(connection, source.expression, most);
            if (!few) return fail(few.error());
            if (*few) {
                auto rest = read(source, rest_candidates(source, read_down_to), still);
                if (rest && !*rest) rest = read(whole, rest_candidates(whole, read_down_to), still);
                if (!rest) return fail(rest.error());
                return rows;
            }
        }
        const double next = rows.empty() ? static_cast<double>(block_size) * 4 : projected * 1.25;
        block_size = static_cast<std::uint64_t>(
            std::clamp(next, static_cast<double>(block_size), static_cast<double>(largest_block)));
    }
}

}  // namespace

Result<std::vector<MailMessage>> read_newest_matches(sql::Connection& connection, const MatchQuery& given) {
    std::vector<MailMessage> rows;
    if (given.limit == 0) return rows;
    auto tokens = prepare_match_plans(connection);
    if (!tokens) return fail(tokens.error());
    // One read transaction: the words and the rows come from one state of the file.
    return sql::in_transaction(connection, [&]() -> Result<std::vector<MailMessage>> {
        auto plan = plan_match(connection, **tokens, given.expression);
        if (!plan) return fail(plan.error());
        return read_in_date_order(connection, given, *plan, **tokens);
    });
}

}  // namespace quillery
