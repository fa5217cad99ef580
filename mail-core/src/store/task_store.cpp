/*
 * Stores and loads tasks, task-scan marks, agent drafts and the agent audit log in SQLite. Each
 * method gives with_connection a lambda that runs one statement or query helper on the connection
 * it receives, with outside values bound as parameters. The times bound here are text from
 * format_store_datetime, so filters and sorting by time compare that text.
 */
#include <chrono>

#include "store/mail_archive.h"
#include "store/record_readers.h"

namespace quillery {

Result<std::vector<TaskItem>> MailArchive::load_tasks(bool withRecentDone) const {
    if (!withRecentDone) {
        return with_connection(
            [](sql::Connection& c) { return query_tasks(c, "SELECT * FROM task WHERE status!='done'", {}); });
    }
    // 1,209,600 seconds are 14 days of 86,400. A done task whose completedAt is NULL fails the >=
    // test and is left out, which is why upsert_task fills that field.
    const std::string since = format_store_datetime(utc_now() - std::chrono::seconds(1'209'600));
    return with_connection([&](sql::Connection& c) {
        return query_tasks(c, "SELECT * FROM task WHERE status!='done' OR completedAt>=?", {sql::text(since)});
    });
}

Result<void> MailArchive::upsert_task(const TaskItem& task) const {
    // The caller's object keeps its old times; the stored ones are seen only after loading the
    // task again.
    TaskItem copy = task;
    copy.updatedAt = utc_now();
    // Keeps completedAt set exactly when the task is done. An existing completion time stays as it
    // is, so saving a done task again does not restart its 14 days.
    if (copy.status != TaskStatus::done) {
        copy.completedAt.reset();
    } else if (!copy.completedAt) {
        copy.completedAt = copy.updatedAt;
    }
    return with_connection([&](sql::Connection& c) { return upsert_record(c, tables::task, to_json(copy)); });
}

Result<void> MailArchive::delete_task(const std::string& taskId) const {
    // run drops the count of changed rows, so an id without a row is a success too.
    return with_connection([&](sql::Connection& c) { return c.run("DELETE FROM task WHERE id=?", {sql::text(taskId)}); });
}

Result<void> MailArchive::record_task_scan(const std::string& messageId, std::uint64_t taskCount) const {
    return with_connection([&](sql::Connection& c) {
        // A second scan of a message overwrites its time and count; excluded is the row the insert
        // would have added.
        return c.run(
                   "INSERT INTO taskScan(messageId,scannedAt,taskCount) VALUES(?,?,?) ON CONFLICT(messageId) DO UPDATE "
                   "SET scannedAt=excluded.scannedAt,taskCount=excluded.taskCount",
                   {sql::text(messageId), sql::text(format_store_datetime(utc_now())), sql::capped(taskCount)});
    });
}

Result<std::vector<AgentDraft>> MailArchive::load_agent_drafts(const std::optional<DraftStatus>& status) const {
    return with_connection([&](sql::Connection& c) {
        return status ? query_agent_drafts(c, "SELECT * FROM agentDraft WHERE status=? ORDER BY createdAt DESC",
                                           {sql::text(to_string(*status))})
                      : query_agent_drafts(c, "SELECT * FROM agentDraft ORDER BY createdAt DESC", {});
    });
}

Result<void> MailArchive::append_agent_audit(const AgentAuditEntry& entry) const {
    return with_connection([&](sql::Connection& c) {
        return c.run("INSERT INTO agentAudit(tool,summary,allowed,at) VALUES(?,?,?,?)",
                   {sql::text(entry.tool), sql::text(entry.summary), sql::boolean(entry.allowed),
                    sql::text(format_store_datetime(entry.at))});
    });
}

Result<std::vector<AgentAuditEntry>> MailArchive::load_agent_audit(std::uint64_t limit) const {
    return with_connection([&](sql::Connection& c) {
        // A limit of 0 gives no rows.
        return query_agent_audit(c, "SELECT * FROM agentAudit ORDER BY at DESC LIMIT ?", {sql::capped(limit)});
    });
}

}  // namespace quillery
