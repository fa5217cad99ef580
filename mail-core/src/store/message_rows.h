// Message rows written and read field by field, without a JSON object in
// between: the store's hottest paths (the sync's batches and every message
// list). The values are the ones the JSON row mapping gives.
#pragma once

#include <vector>

#include "models/message.h"
#include "store/sqlite_connection.h"

namespace quillery {

// Inserts the new messages; a stored id takes only the three flags, and only
// when they differ (its text and full-text entry stay). Runs inside the
// caller's transaction.
Result<void> write_message_rows(sql::Connection& connection, const std::vector<MailMessage>& messages);

// The rows of a statement as messages. A row the direct reader does not take
// as it stands (a NULL, a wrong type, bad text) has the whole statement read
// again through the JSON row mapping, so failures read exactly as there.
// `expected_rows` only sizes the list ahead.
Result<std::vector<MailMessage>> read_message_rows(sql::Connection& connection, std::string_view sql,
                                                   const sql::Params& params, std::size_t expected_rows = 0);

}  // namespace quillery
