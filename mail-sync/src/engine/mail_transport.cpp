/*
 * Turns one account's failure into a summary line, such as "Work: " plus the error text.
 */
#include "engine/mail_transport.h"

namespace quillery {

void SyncSummary::record_failure(std::string_view display_name, const Error& error) {
    std::string line(display_name);
    line += ": ";
    line += error.full();
    errors.push_back(std::move(line));
}

}  // namespace quillery
