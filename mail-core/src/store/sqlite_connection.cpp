/*
 * Wraps SQLite connections and prepared statements in owning types that report failures as
 * results. Connection::prepare takes an idle compiled statement from the cache or compiles one;
 * the caller binds, steps and reads columns, and the Statement's end gives it back. Connection and
 * statements share the cache, so a statement may outlive its connection object and still be
 * finalised properly. Error messages come from the database handle, so they are read before
 * another call on it can replace them.
 */
#include "store/sqlite_connection.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

namespace quillery::sql {

namespace {

constexpr std::string_view no_rows_text = "Query returned no rows";

const char* type_name(ColumnType type) {
    switch (type) {
        case ColumnType::integer: return "Integer";
        case ColumnType::real: return "Real";
        case ColumnType::text: return "Text";
        case ColumnType::blob: return "Blob";
        case ColumnType::null: return "Null";
    }
    // Reached only by a value outside the enum.
    return "Unknown";
}

}  // namespace

// The idle compiled statements of one connection, by SQL text. Texts built
// with varying parts (lists of ids) would fill it: past the capacity it
// starts over.
class StatementCache {
public:
    StatementCache() = default;
    // A copy would hold the same handles and finalise them a second time.
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { close(); }

    // Removes the entry it returns, so a statement in use is not in the cache. Preparing the same
    // text again meanwhile compiles a second one, and the two can step independently. The caller
    // must give the statement back or finalise it.
    sqlite3_stmt* take(std::string_view sql) {
        auto found = idle_.find(sql);
        if (found == idle_.end()) return nullptr;
        sqlite3_stmt* stmt = found->second;
        idle_.erase(found);
        return stmt;
    }

    // The reset ends the statement's run, releasing the locks an unfinished read may hold, and
    // makes it ready for new bindings. Clearing the old ones keeps their values from staying in
    // memory while it is idle.
    void give_back(sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // A statement is kept only while the cache is open and has no idle one of the same text.
        // When two of one text were in use, the second to come back is finalised.
        if (closed_ || idle_.contains(std::string_view(sqlite3_sql(stmt)))) {
            sqlite3_finalize(stmt);
            return;
        }
        // With 128 idle, the next one to arrive empties the cache and becomes its sole entry.
        if (idle_.size() >= capacity) finalize_idle();
        idle_.emplace(sqlite3_sql(stmt), stmt);
    }

    // Finalises the idle statements; those in use are finalised when released.
    void close() {
        // Stays set, so a statement released after this is finalised and not stored again.
        closed_ = true;
        finalize_idle();
    }

private:
    static constexpr std::size_t capacity = 128;

    struct TextHash {
        using is_transparent = void;
        // Together with std::equal_to<>, the transparent hash lets take search by a view without
        // building a string.
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    void finalize_idle() {
        for (auto& [text, stmt] : idle_) sqlite3_finalize(stmt);
        idle_.clear();
    }

    bool closed_ = false;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> idle_;
};

Value text(std::string_view value) { return Value(std::string(value)); }
Value integer(std::int64_t value) { return Value(value); }
Value boolean(bool value) { return Value(std::int64_t{value ? 1 : 0}); }

// Values above the signed 64-bit maximum are stored as that maximum: 9223372036854775808 becomes
// 9223372036854775807, where a plain cast would give a negative number.
Value capped(std::uint64_t value) {
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return Value(static_cast<std::int64_t>(value > max ? max : value));
}

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cache_(std::move(other.cache_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far goes back to its own cache before the handles are replaced.
        release();
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

Statement::~Statement() { release(); }

// Also runs for a moved-from statement, whose handle is null; finalising null does nothing.
// Clearing both members makes a second release harmless.
void Statement::release() {
    if (stmt_ != nullptr && cache_) {
        cache_->give_back(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    cache_.reset();
}

Error Statement::error() const { return Error(sqlite3_errmsg(db_)); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

// Expects a statement that is not in the middle of its rows, as prepare returns it; SQLite refuses
// to bind between steps.
Result<void> Statement::bind(const Params& params) {
    const int needed = parameter_count();
    // SQLite would treat an unbound parameter as NULL, so a count that differs is refused before
    // anything is bound.
    if (static_cast<std::size_t>(needed) != params.size()) {
        return fail(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}",
                                params.size(), needed));
    }
    for (int i = 0; i < needed; ++i) {
        const Value& value = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        if (std::holds_alternative<Null>(value)) {
            // SQLite numbers parameters from 1, the list from 0.
            rc = sqlite3_bind_null(stmt_, i + 1);
        } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt_, i + 1, *n);
        } else if (const auto* d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt_, i + 1, *d);
        } else {
            const auto& s = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the params may be gone by the time
            // the statement is stepped. The explicit size keeps zero bytes inside a text.
            rc = sqlite3_bind_text64(stmt_, i + 1, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) return fail(error());
    }
    return {};
}

// True means a row is ready to be read, false that the statement has finished.
Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return fail(error());
}

// Steps to the end and discards any rows, since a statement that returns rows is not finished
// before its last step. The count is that of the connection's latest INSERT, UPDATE or DELETE, so
// after another kind of statement it tells nothing about that statement.
Result<std::int64_t> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return fail(row.error());
        if (!*row) break;
    }
    return sqlite3_changes64(db_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string_view Statement::column_name(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return name ? std::string_view(name) : std::string_view();
}

ColumnType Statement::column_type(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER: return ColumnType::integer;
        case SQLITE_FLOAT: return ColumnType::real;
        case SQLITE_TEXT: return ColumnType::text;
        case SQLITE_BLOB: return ColumnType::blob;
        default: return ColumnType::null;
    }
}

std::int64_t Statement::column_int64(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }

// The text is fetched before its size because fetching may convert the value, and the size must be
// that of the result. The view points into SQLite's memory: copy it before the next step or the
// statement's release. NULL gives an empty view, so callers that care must ask column_type first.
std::string_view Statement::column_text(int index) const {
    const auto* data = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    if (data == nullptr) return {};
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

Error Statement::column_type_error(int index) const {
    return Error(fmt::format("Invalid column type {} at index: {}, name: {}",
                             type_name(column_type(index)), index, column_name(index)));
}

// Strict where SQLite would convert: an integer 5 is an error here, not the text 5.
Result<std::string> Statement::text_at(int index) const {
    if (column_type(index) != ColumnType::text) return fail(column_type_error(index));
    return std::string(column_text(index));
}

Result<std::int64_t> Statement::integer_at(int index) const {
    if (column_type(index) != ColumnType::integer) return fail(column_type_error(index));
    return column_int64(index);
}

// ---- Connection ----

Result<Connection> Connection::open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is null when SQLite could not allocate it; the message then comes from the
        // code alone. Otherwise it is copied before the close below frees it.
        Error error(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open can still leave a handle, which has to be closed.
        sqlite3_close(db);
        return fail(std::move(error));
    }
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

Result<Connection> Connection::open_file(const std::filesystem::path& path, int flags) {
    // SQLite takes file names as UTF-8, while a path's native form on Windows is UTF-16.
    const std::u8string utf8 = path.u8string();
    return open(std::string(utf8.begin(), utf8.end()), flags);
}

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_shared<StatementCache>()) {}

void Connection::finalize_cached() {
    if (cache_) cache_->close();
    cache_.reset();
}

// Unlike the destructor, this reports failure: sqlite3_close refuses while a statement is still in
// use. The handle is then kept, so close can be tried again once that statement is gone. The cache
// is not restored, and later prepares go without one.
Result<void> Connection::close() {
    if (db_ == nullptr) return {};
    finalize_cached();
    if (sqlite3_close(db_) != SQLITE_OK) return fail(last_error());
    db_ = nullptr;
    return {};
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        finalize_cached();
        // The v2 close accepts statements still in use and defers freeing the database until the
        // last is finalised.
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

Connection::~Connection() {
    // Idle statements go first; left alive, they would keep the closed database from being freed.
    finalize_cached();
    sqlite3_close_v2(db_);
}

Error Connection::last_error() const { return Error(sqlite3_errmsg(db_)); }

Result<void> Connection::set_busy_timeout(int milliseconds) {
    if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return fail(last_error());
    return {};
}

// Runs the statements in order and stops at the first failure. Those before it stay done unless
// the text or the caller opened a transaction around them.
Result<void> Connection::execute_batch(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error());
    return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
    if (cache_) {
        // The statement carries the cache along so that its release returns it there.
        if (sqlite3_stmt* cached = cache_->take(sql)) return Statement(db_, cached, cache_);
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    // After another connection changed the schema, the first prepare that
    // reaches the full-text table through triggers reloads the schema and can
    // report a table as missing; the reloaded schema prepares correctly.
    if (rc == SQLITE_ERROR) {
        // Tried once more only. A real mistake in the SQL fails the second time too, and that
        // failure is reported.
        sqlite3_finalize(stmt);
        stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(last_error());
    }
    // Only a statement that is the whole text can be found again by it.
    const bool whole = stmt != nullptr && std::string_view(sqlite3_sql(stmt)) == sql;
    // For SELECT 1; SELECT 2 only the first statement is compiled, and its stored text is shorter
    // than the one asked for. Such a statement gets no cache and is finalised on release.
    return Statement(db_, stmt, whole ? cache_ : nullptr);
}

Result<std::int64_t> Connection::execute(std::string_view sql, const Params& params) {
    auto statement = prepare(sql);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    return statement->run();
}

Result<void> Connection::run(std::string_view sql, const Params& params) {
    auto changed = execute(sql, params);
    if (!changed) return fail(changed.error());
    return {};
}

// SQLite turns autocommit off at BEGIN and on again at COMMIT or ROLLBACK.
bool Connection::in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

// ---- single-value helpers ----

namespace {

// Returns the statement still standing on its first row, so the caller can read columns as long as
// it holds the statement. Later rows are neither stepped to nor reported. No row at all is a
// failure with its own kind.
Result<Statement> first_row(Connection& connection, std::string_view sql, const Params& params) {
    auto statement = connection.prepare(sql);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    auto row = statement->step();
    if (!row) return fail(row.error());
    if (!*row) return fail(Error(ErrorKind::no_rows, std::string(no_rows_text)));
    return std::move(*statement);
}

}  // namespace

// The value must be an integer: SUM over no rows gives NULL and so a type error, while COUNT gives
// 0.
Result<std::int64_t> query_count(Connection& connection, std::string_view sql, const Params& params) {
    auto statement = first_row(connection, sql, params);
    if (!statement) return fail(statement.error());
    return statement->integer_at(0);
}

// Suits a query that returns one integer row either way, such as SELECT EXISTS(...). A query
// without any row fails here rather than giving false.
Result<bool> query_exists(Connection& connection, std::string_view sql, const Params& params) {
    auto value = query_count(connection, sql, params);
    if (!value) return fail(value.error());
    return *value != 0;
}

Result<std::string> query_text(Connection& connection, std::string_view sql, const Params& params) {
    auto statement = first_row(connection, sql, params);
    if (!statement) return fail(statement.error());
    return statement->text_at(0);
}

// Lets a caller treat a missing row as an ordinary answer and still pass on other errors.
bool is_no_rows(const Error& error) { return error.kind() == ErrorKind::no_rows; }

}  // namespace quillery::sql
