// The rows of a message list narrowed by a full-text expression, for what
// needs all of them rather than the newest few: a count, or which of some
// given messages are in the list. Short prefixes are checked on the rows the
// rest of the expression finds, as a search checks them (match_plan.h).
// Internal to the store's sources.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "store/sqlite_connection.h"

namespace quillery {

// The rowids of "SELECT rowid FROM message WHERE 1<conditions> AND rowid IN
// (<the match>)", in no set order; the conditions are each " AND <condition>"
// with their parameters, the store's own SQL.
Result<std::vector<std::int64_t>> read_matching_rowids(sql::Connection& connection, std::string_view conditions,
                                                       const sql::Params& params, std::string_view expression);

}  // namespace quillery
