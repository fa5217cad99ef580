/*
 * Reads and writes tasks, and records which messages were scanned for tasks and how many were
 * counted. Both load_tasks overloads take their statement from task_list_sql, whose time window
 * relies on the completedAt that upsert_task maintains. Scans are written through
 * write_task_scans, in a transaction when there is a list of messages.
 */
#include <chrono>

#include "store/mail_archive.h"
#include "store/record_readers.h"
#include "store/task_scan_rows.h"

namespace quillery {

namespace {

// The open tasks, with those done in the last 14 days when asked.
BuiltQuery task_list_sql(bool withRecentDone) {
    if (!withRecentDone) return {"SELECT * FROM task WHERE status!='done'", {}};
    // 14 days of 86,400 seconds make 1,209,600.
    const std::string since = format_store_datetime(utc_now() - std::chrono::seconds(1'209'600));
    // A done task whose completedAt is NULL fails the comparison and is left out; open tasks pass
    // by their status alone.
    return {"SELECT * FROM task WHERE status!='done' OR completedAt>=?", {sql::text(since)}};
}

}  // namespace

Result<std::vector<TaskItem>> MailArchive::load_tasks(bool withRecentDone) const {
    const BuiltQuery built = task_list_sql(withRecentDone);
    return with_connection([&](sql::Connection& c) { return query_tasks(c, built.sql, built.params); });
}

Result<std::vector<TaskItem>> MailArchive::load_tasks(bool withRecentDone, RecordReuse<TaskItem>& reuse) const {
    const BuiltQuery built = task_list_sql(withRecentDone);
    return with_connection([&](sql::Connection& c) {
        return query_records_reusing<TaskItem>(
            c, tables::task, built.sql, built.params, [](const Json& row) { return from_json<TaskItem>(row); }, reuse);
    });
}

// Keeps completedAt set exactly when the task is done. Reopening a task clears it, finishing one
// sets it to now, and editing a finished one keeps the old time, so the edit doesn't put it back
// among the recent ones. The changes go into a copy: the caller's task keeps its old times.
Result<void> MailArchive::upsert_task(const TaskItem& task) const {
    TaskItem copy = task;
    copy.updatedAt = utc_now();
    if (copy.status != TaskStatus::done) {
        copy.completedAt.reset();
    } else if (!copy.completedAt) {
        copy.completedAt = copy.updatedAt;
    }
    return with_connection([&](sql::Connection& c) { return upsert_record(c, tables::task, to_json(copy)); });
}

Result<void> MailArchive::delete_task(const std::string& taskId) const {
    return with_connection([&](sql::Connection& c) { return c.run("DELETE FROM task WHERE id=?", {sql::text(taskId)}); });
}

namespace {

Result<void> write_task_scan(sql::Connection& c, const std::string& messageId, std::uint64_t taskCount,
                             const std::string& now) {
    return c.run(
        "INSERT INTO taskScan(messageId,scannedAt,taskCount) VALUES(?,?,?) ON CONFLICT(messageId) DO UPDATE "
        "SET scannedAt=excluded.scannedAt,taskCount=excluded.taskCount",
        {sql::text(messageId), sql::text(now), sql::capped(taskCount)});
}

}  // namespace

// Uses one time and one count for all the ids and stops at the first failure. Rows written before
// it remain unless the caller has opened a transaction.
Result<void> write_task_scans(sql::Connection& c, const std::vector<std::string>& messageIds, std::uint64_t taskCount) {
    const std::string now = format_store_datetime(utc_now());
    for (const std::string& id : messageIds) {
        if (auto written = write_task_scan(c, id, taskCount, now); !written) return written;
    }
    return {};
}

Result<void> MailArchive::record_task_scan(const std::string& messageId, std::uint64_t taskCount) const {
    return with_connection([&](sql::Connection& c) { return write_task_scans(c, {messageId}, taskCount); });
}

Result<void> MailArchive::record_task_scans(const std::vector<std::string>& messageIds, std::uint64_t taskCount) const {
    return with_connection([&](sql::Connection& c) {
        // Groups the rows into one transaction; immediate mode takes SQLite's write lock at the
        // start instead of at the first insert.
        return in_transaction(c, sql::TransactionMode::immediate,
                              [&] { return write_task_scans(c, messageIds, taskCount); });
    });
}

}  // namespace quillery
