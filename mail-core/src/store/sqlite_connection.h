// A thin owner of one SQLite connection and its prepared statements. Values
// from callers always travel as bound parameters; the SQL text is the
// store's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillery::sql {

struct Null {
    bool operator==(const Null&) const = default;
};

// One SQL value as SQLite takes it: NULL, INTEGER, REAL or TEXT.
using Value = std::variant<Null, std::int64_t, double, std::string>;
using Params = std::vector<Value>;

Value text(std::string_view value);
Value integer(std::int64_t value);
Value boolean(bool value);
// An unsigned count (a limit) bound as SQLite's largest integer at most.
Value capped(std::uint64_t value);
template <class T>
Value optional_text(const T& value) {
    return value ? text(*value) : Value(Null{});
}

enum class ColumnType { integer, real, text, blob, null };

class StatementCache;

class Statement {
public:
    // A statement with a cache goes back to it (reset) when released,
    // instead of being finalised.
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementCache> cache = {})
        : db_(db), stmt_(stmt), cache_(std::move(cache)) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    int parameter_count() const;
    // Fails with the wrong-parameter-count error unless the statement has
    // exactly as many "?" marks as values given.
    Result<void> bind(const Params& params);
    // True while a row is available.
    Result<bool> step();
    // Steps to the end; returns the rows changed by the statement.
    Result<std::int64_t> run();

    int column_count() const;
    std::string_view column_name(int index) const;
    ColumnType column_type(int index) const;
    std::int64_t column_int64(int index) const;
    double column_double(int index) const;
    std::string_view column_text(int index) const;

    // Typed reads that fail with the wrong-column-type error.
    Result<std::string> text_at(int index) const;
    Result<std::int64_t> integer_at(int index) const;

private:
    Error error() const;
    Error column_type_error(int index) const;
    void release();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::shared_ptr<StatementCache> cache_;
};

class Connection {
public:
    // Opens with the given sqlite3_open_v2 flags (extended result codes on).
    static Result<Connection> open(const std::string& path, int flags);
    // The same for a file, named to SQLite in UTF-8 on every platform (never
    // in the Windows code page, which cannot name every file).
    static Result<Connection> open_file(const std::filesystem::path& path, int flags);

    Connection() = default;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* raw() const { return db_; }

    Result<void> set_busy_timeout(int milliseconds);
    // Runs one or more statements separated by semicolons, without parameters.
    Result<void> execute_batch(const std::string& sql);
    // Compiled statements are kept per SQL text and reused, so a statement
    // run again (with its triggers) is not compiled again. A text in use is
    // prepared anew for a nested use.
    Result<Statement> prepare(std::string_view sql);
    // Prepares, binds and runs one statement; returns the rows it changed.
    Result<std::int64_t> execute(std::string_view sql, const Params& params = {});
    // The same when the count does not matter.
    Result<void> run(std::string_view sql, const Params& params = {});
    bool in_transaction() const;
    Error last_error() const;
    // Closes now and reports a failure (statements still open, say), where
    // the destructor would close silently once they are finalised.
    Result<void> close();

private:
    explicit Connection(sqlite3* db);
    void finalize_cached();

    sqlite3* db_ = nullptr;
    std::shared_ptr<StatementCache> cache_;
};

// Deferred takes the write lock at the first write; immediate takes it at the
// start, so a check made inside the transaction (a duplicate test, say) still
// holds when the writes land.
enum class TransactionMode { deferred, immediate };

// Runs body inside "BEGIN <mode>" ... "COMMIT". After a failed statement or
// commit that leaves the connection inside the transaction, "ROLLBACK" is
// executed (its own failure ignored) and the first error is returned, so a
// failed body changes nothing.
template <class Body>
auto in_transaction(Connection& connection, TransactionMode mode, Body&& body) -> decltype(body()) {
    using R = decltype(body());
    const char* begin = mode == TransactionMode::immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED";
    if (auto begun = connection.execute_batch(begin); !begun) {
        return R(std::unexpected(begun.error()));
    }
    R result = body();
    if (result) {
        if (auto committed = connection.execute_batch("COMMIT"); !committed) {
            result = R(std::unexpected(committed.error()));
        }
    }
    if (connection.in_transaction()) (void)connection.execute_batch("ROLLBACK");
    return result;
}

template <class Body>
auto in_transaction(Connection& connection, Body&& body) -> decltype(body()) {
    return in_transaction(connection, TransactionMode::deferred, std::forward<Body>(body));
}

// Prepares and binds the statement, then calls read(statement) for every
// row; the first failure of a step or of read ends it.
template <class Read>
Result<void> for_each_row(Connection& connection, std::string_view sql, const Params& params, Read&& read) {
    auto statement = connection.prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = statement->bind(params); !bound) return bound;
    for (;;) {
        auto row = statement->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) return {};
        if (Result<void> done = read(*statement); !done) return done;
    }
}

// Single-value helpers: bind, step to the first row, read its first column.
// No row gives the no-rows error (is_no_rows tells it apart).
Result<std::int64_t> query_count(Connection& connection, std::string_view sql, const Params& params);
Result<bool> query_exists(Connection& connection, std::string_view sql, const Params& params);
Result<std::string> query_text(Connection& connection, std::string_view sql, const Params& params);
bool is_no_rows(const Error& error);

}  // namespace quillery::sql
