/*
 * Steps a statement and collects the rowids whose texts pass the tokenizer's check, until enough
 * are found or the failures cost too much. The running counts live in tokens, so they carry over
 * from one call to the next.
 */
#include "store/checked_rows.h"

#include <array>

namespace quillery {

namespace {

constexpr std::uint64_t most_failed_rows = 256;
constexpr std::uint64_t most_failed_bytes = 1 << 20;
constexpr std::uint64_t failed_per_held = 16;
// Must equal the number of text columns after rowid in checked_columns.
constexpr int checked_texts = 5;

bool spent(const TokenCheckCounts& counts) {
    const std::uint64_t failed = counts.rows - counts.held;
    // Both tests must pass. With 20 rows held, 320 failures are still allowed and the 321st gives
    // up; with none held, the row limit of 256 or the byte limit decides.
    return failed > counts.held * failed_per_held &&
           (failed >= most_failed_rows || counts.failed_bytes >= most_failed_bytes);
}

}  // namespace

Result<std::optional<std::vector<std::int64_t>>> held_rowids(sql::Connection& connection, IndexTokens& tokens,
                                                             const std::vector<std::string>& prefixes,
                                                             std::string_view sql, const sql::Params& params,
                                                             std::uint64_t wanted) {
    auto statement = connection.prepare(sql);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    std::vector<std::int64_t> held;
    TokenCheckCounts& counts = tokens.counts;
    while (held.size() < wanted) {
        auto more = statement->step();
        if (!more) return fail(more.error());
        if (!*more) break;
        std::array<std::string_view, checked_texts> texts;
        std::uint64_t bytes = 0;
        for (int i = 0; i < checked_texts; ++i) {
            // Column 0 is the rowid, so texts start at 1. These views point into SQLite's current
            // row and end with the next step, so they are checked before it.
            texts[static_cast<std::size_t>(i)] = statement->column_text(i + 1);
            bytes += texts[static_cast<std::size_t>(i)].size();
        }
        auto holds = tokens.begin_words(prefixes, texts);
        if (!holds) return fail(holds.error());
        ++counts.rows;
        if (*holds) {
            ++counts.held;
            held.push_back(statement->column_int64(0));
        } else {
            counts.failed_bytes += bytes;
        }
        if (spent(counts)) {
            counts.gave_up = true;
            return std::optional<std::vector<std::int64_t>>();
        }
    }
    // May hold fewer than wanted, or none, when the statement runs out of rows; that differs from
    // the empty optional of giving up.
    return std::optional(std::move(held));
}

}  // namespace quillery
