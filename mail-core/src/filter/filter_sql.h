// A message filter turned into conditions of the message-list query.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "models/filter.h"
#include "models/folder.h"
#include "models/store_time.h"
#include "store/sqlite_connection.h"

namespace quillery {

struct PeriodBounds {
    std::optional<UtcTime> start;
    std::optional<UtcTime> end;
};

// Rolling windows from now; "today" starts at local midnight (now less one
// day when that midnight does not exist locally).
PeriodBounds period_bounds(FilterPeriod period, UtcTime now);

// Appends " AND ..." conditions of the criteria in use and one text
// parameter per "?" they write. An empty filter appends nothing.
void append_filter_sql(const MessageFilter& filter, std::string& sql, sql::Params& params, UtcTime now);

// The full-text expression every message the filter keeps matches, from the
// criteria the full-text index can narrow: the words, a subject term and a
// sender list whose every term goes on past a separator (word_start_phrase).
// Their conditions stay what decides; this only narrows where to look.
// None when no criterion allows it.
std::optional<std::string> filter_match_expression(const MessageFilter& filter);

// The number of criteria for which append_filter_sql writes a condition.
std::size_t active_criteria_count(const MessageFilter& filter);

// The role's stored text, bound as a query parameter.
std::string folder_role_text(FolderRole role);

}  // namespace quillery
