/*
 * Opens a SQLite file and runs short statements on it, reporting failures with SQLite's own
 * message. The connection that open hands out owns its handle until close succeeds or the
 * destructor runs. Each query prepares its statement, takes one step and lets Statement finalize
 * it on return. The other calls need a live handle, so none may follow a successful close.
 */
#include "import/sqlite_database.h"

#include <memory>

namespace quillery {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

}  // namespace

Result<SqliteDatabase> SqliteDatabase::open(const std::filesystem::path& path, int flags) {
    // SQLite takes UTF-8 file names on every platform.
    const std::u8string utf8 = path.u8string();
    const std::string name(utf8.begin(), utf8.end());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    // Wrapped before rc is checked: SQLite usually gives back a handle even when opening fails,
    // and it must still be closed.
    SqliteDatabase database(db);
    if (rc != SQLITE_OK) {
        if (db == nullptr) return fail(sqlite3_errstr(rc));
        return fail(database.last_error());
    }
    sqlite3_extended_result_codes(db, 1);
    return database;
}

SqliteDatabase::~SqliteDatabase() {
    // Unlike the sqlite3_close in close(), this accepts unfinished statements and frees the
    // connection once they are finalized.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

Error SqliteDatabase::last_error() const { return Error(db_ ? sqlite3_errmsg(db_) : "out of memory"); }

Result<void> SqliteDatabase::execute(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error());
    return {};
}

Result<bool> SqliteDatabase::table_exists(const std::string& name) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)", -1,
                           &raw, nullptr) != SQLITE_OK)
        return fail(last_error());
    Statement statement(raw, &sqlite3_finalize);
    sqlite3_bind_text(raw, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_ROW) return fail(last_error());
    return sqlite3_column_int(raw, 0) != 0;
}

Result<std::string> SqliteDatabase::query_text(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return fail(last_error());
    Statement statement(raw, &sqlite3_finalize);
    // A query without rows is a failure here too, so callers must pass one that yields a row.
    if (sqlite3_step(raw) != SQLITE_ROW) return fail(last_error());
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    // SQL NULL becomes an empty string.
    return std::string(text ? text : "");
}

Result<std::int64_t> SqliteDatabase::query_integer(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return fail(last_error());
    Statement statement(raw, &sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW) return fail(last_error());
    return sqlite3_column_int64(raw, 0);
}

Result<void> SqliteDatabase::close() {
    if (db_ == nullptr) return {};
    // On failure db_ stays set, so the destructor still releases the connection.
    if (sqlite3_close(db_) != SQLITE_OK) return fail(last_error());
    db_ = nullptr;
    return {};
}

}  // namespace quillery
