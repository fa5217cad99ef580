// Full-text searches read newest first without ordering every match. The
// messages are walked in date order through the date indexes, a block at a
// time, and each block asks the full-text index only for the rowids inside
// it; a search whose matches turn out to be few orders those few instead.
// Short prefixes are checked on the block's candidate rows rather than asked
// of the index (match_plan.h), until they prove rare among them.
// Internal to the store's sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "models/folder.h"
#include "models/message.h"
#include "store/sqlite_connection.h"

namespace quillery {

// The place conditions of a search, which say which date indexes hold every
// row it can return: one folder, one role, or every role (trash and junk
// left out when asked).
struct SearchPlace {
    std::optional<std::string> folder_id;
    std::optional<FolderRole> role;
    bool exclude_trash_junk = false;
};

struct MatchQuery {
    // The columns of the rows read: the store's own SQL, without parameters.
    std::string columns;
    // Every condition but the match, the place's among them, each as
    // " AND <condition>"; the parameters are theirs.
    std::string conditions;
    sql::Params params;
    // The FTS5 expression the rows must match.
    std::string expression;
    SearchPlace place;
    std::uint64_t limit = 0;
};

// The rows of the query that match, newest first (rows of one date by rowid,
// highest first), at most `limit`: the rows and the order of "SELECT <columns>
// FROM message WHERE 1<conditions> AND rowid IN (<the match>) ORDER BY date
// DESC,rowid DESC LIMIT ?".
Result<std::vector<MailMessage>> read_newest_matches(sql::Connection& connection, const MatchQuery& query);

}  // namespace quillery
