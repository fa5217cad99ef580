// The mail database schema as an ordered list of named migrations, each
// applied at most once and recorded in grdb_migrations.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "store/sqlite_connection.h"

namespace quillery {

struct Migration {
    std::string identifier;
    std::string batch;
};

const std::vector<Migration>& migrations();

// Busy timeout, foreign keys, WAL and the migrations table, on every open.
Result<void> configure_connection(sql::Connection& connection);

// Each migration in its own "BEGIN IMMEDIATE" transaction, also when already
// applied; stops at the first failure, keeping the migrations committed before.
Result<void> apply_migrations(sql::Connection& connection);

}  // namespace quillery
