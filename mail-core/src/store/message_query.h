// The description of one message list and the SQL built from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "models/filter.h"
#include "store/row_mapping.h"

namespace quillery {

struct MessageQuery {
    MessageFilter filter;
    // When present, role and excludeTrashJunk are ignored.
    std::optional<std::string> folderId;
    // None: every account; an empty set: no message.
    std::optional<IdSet> accountIds;
    // Used only without a folder.
    std::optional<FolderRole> role;
    // Used only without a folder and a role.
    bool excludeTrashJunk = false;
    bool unreadOnly = false;
    bool flaggedOnly = false;
    bool withAttachments = false;
    std::uint64_t limit = 300;
};

struct BuiltQuery {
    std::string sql;
    sql::Params params;
};

// The query's conditions, each as " AND <condition>".
BuiltQuery message_query_conditions(const MessageQuery& query);

// "SELECT <columns> FROM message WHERE 1" and the query's conditions; no
// order, no limit. The columns are the store's own SQL, never outside text.
BuiltQuery message_query_sql(const MessageQuery& query, std::string_view columns = "*");

}  // namespace quillery
