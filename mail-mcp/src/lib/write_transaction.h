// One write transaction on a locked connection: taken with BEGIN IMMEDIATE,
// so a check made inside it (a duplicate test, say) still holds when the
// writes land; rolled back on any failure, so a failed call changes nothing.
#pragma once

#include "store/sqlite_connection.h"

namespace quillery::mcp {

template <class Body>
auto in_write_transaction(sql::Connection& db, Body&& body) -> decltype(body()) {
    using R = decltype(body());
    if (auto begun = db.execute_batch("BEGIN IMMEDIATE"); !begun) return R(std::unexpected(begun.error()));
    R result = body();
    if (result) {
        if (auto committed = db.execute_batch("COMMIT"); !committed) result = R(std::unexpected(committed.error()));
    }
    if (db.in_transaction()) (void)db.execute_batch("ROLLBACK");
    return result;
}

}  // namespace quillery::mcp
