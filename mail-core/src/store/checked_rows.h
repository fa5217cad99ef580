// A search's short prefixes checked on the rows a statement gives, with the
// index's tokenizer (index_tokens.h), in the order the statement gives them.
// Internal to the store's sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "store/index_tokens.h"
#include "store/sqlite_connection.h"

namespace quillery {

// What a statement whose rows are checked selects: the row's id and the
// texts the index holds of it, in this order.
inline constexpr std::string_view checked_columns = "rowid,subject,fromName,fromAddress,snippet,textBody";

// The rowids of the statement's rows whose texts hold a word beginning with
// each of the prefixes, in the statement's order, at most `wanted` of them;
// the statement is stepped no further. None when the check gives up: the
// rows that failed it since tokens.counts was last reset are many (256, or
// 1 MiB of text walked) and sixteen times those that held, so the prefixes
// are rare among the rows and asking the index for them costs less than
// walking the rows' texts.
Result<std::optional<std::vector<std::int64_t>>> held_rowids(sql::Connection& connection, IndexTokens& tokens,
                                                             const std::vector<std::string>& prefixes,
                                                             std::string_view sql, const sql::Params& params,
                                                             std::uint64_t wanted);

}  // namespace quillery
