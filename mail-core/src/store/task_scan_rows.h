// The taskScan rows that mark messages as looked at for tasks, written on a
// connection the calling operation holds. Internal to the store's sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "store/sqlite_connection.h"

namespace quillery {

// Inserts or updates one row per message, all with the same time.
Result<void> write_task_scans(sql::Connection& c, const std::vector<std::string>& messageIds, std::uint64_t taskCount);

}  // namespace quillery
