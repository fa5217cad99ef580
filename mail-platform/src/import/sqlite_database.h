// A plain SQLite connection for the import: opened by file name (never as a
// URI), closed when it goes away.
#pragma once

#include "core/error.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillery {

class SqliteDatabase {
public:
    static Result<SqliteDatabase> open(const std::filesystem::path& path, int flags);

    SqliteDatabase(SqliteDatabase&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    SqliteDatabase& operator=(SqliteDatabase&&) = delete;
    SqliteDatabase(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    sqlite3* get() const { return db_; }
    // SQLite's error for the connection's last failure.
    Error last_error() const;

    Result<void> execute(const std::string& sql);
    Result<bool> table_exists(const std::string& name);
    Result<std::string> query_text(const std::string& sql);
    Result<std::int64_t> query_integer(const std::string& sql);
    Result<void> close();

private:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace quillery
