// Telling new inbox messages from those a sync already had.
#pragma once

#include "models/message.h"
#include "models/store_time.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillery {

std::unordered_set<std::string> message_id_set(std::vector<MailMessage> messages);

// The messages not in the snapshot whose date is strictly later than the same
// time one calendar day earlier; input order kept. The clock is read for each
// message; a clock before 1970 counts nothing as new.
std::vector<MailMessage> new_messages_since(std::vector<MailMessage> messages,
                                            const std::unordered_set<std::string>& snapshot,
                                            const std::function<UtcTime()>& clock = utc_now);

}  // namespace quillery
