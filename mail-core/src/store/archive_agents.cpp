// Outside agents' drafts and audit, and what the MCP server reads and writes
// for them. Every message row an agent receives fits the row budget, bodies
// are left out or cut to 20,000 characters, and row counts are capped.
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/unicode.h"
#include "filter/search_terms.h"
#include "store/mail_archive.h"
#include "store/message_sql.h"
#include "store/newest_matches.h"
#include "store/record_readers.h"
#include "store/task_scan_rows.h"

namespace quillery {

namespace {

// Upper bound for the rows of one search or list, whatever limit the caller asks for.
constexpr std::uint64_t list_cap = 100;
// Counted in UTF-8 bytes, not characters.
constexpr std::size_t max_search_bytes = 4096;
constexpr std::size_t max_search_words = 64;
constexpr std::size_t thread_cap = 32;

// Starts with " AND", so it can only be appended to SQL that already has a WHERE condition. The
// size expression is in parentheses to keep its own operators apart from the comparison.
std::string within_budget() { return fmt::format(" AND ({}) <= {}", message_row_size_sql, message_row_budget); }

// A request for 500 rows gives 100, and one for 20 stays 20.
sql::Value capped_limit(std::uint64_t limit) { return sql::capped(std::min(limit, list_cap)); }

// A message over the row budget gives an empty optional, just like an unknown id, so callers
// cannot tell the two apart.
Result<std::optional<MailMessage>> bounded_message_by_id(sql::Connection& c, const std::string& id) {
    return first_of(query_messages(
        c, fmt::format("SELECT {} FROM message WHERE id=?{}", message_columns_cut_bodies, within_budget()),
        {sql::text(id)}));
}

// Decides whether an agent may see a task. Both the task's own account and the account of its
// source message must be in scope, because the task may carry text from that message.
bool task_visible(sql::Connection& c, const TaskItem& task, const AgentScope& scope) {
    // A task without an account is visible only to a scope that is not limited.
    if (task.accountId ? !scope.accounts.contains(*task.accountId) : scope.limited) return false;
    if (!task.sourceMessageId) return true;
    auto source = bounded_message_by_id(c, *task.sourceMessageId);
    // A source that is gone, over the row budget or unreadable hides the task; a read error is not
    // passed on.
    return source && *source && scope.accounts.contains((*source)->accountId);
}

// Compares the new task with the open ones the agent may see. The same title, ignoring case, or
// the same source message makes it a duplicate.
bool is_duplicate_task(sql::Connection& c, const std::vector<TaskItem>& open, const TaskItem& task,
                       const AgentScope& scope) {
    const std::string title = unicode::to_lower(task.title);
    for (const auto& other : open) {
        // A hidden task is passed over, so the answer does not tell the agent that it exists.
        if (!task_visible(c, other, scope)) continue;
        if (unicode::to_lower(other.title) == title) return true;
        // Two tasks without a source do not match here; only their titles are compared.
        if (task.sourceMessageId && other.sourceMessageId == task.sourceMessageId) return true;
    }
    return false;
}

// Inbox mail of the last `days` days that is not from the user's own
// accounts nor from an automatic sender.
Result<std::vector<MailMessage>> inbox_from_people(sql::Connection& c, std::int64_t days,
                                                   const std::optional<IdSet>& accountIds, std::uint64_t limit,
                                                   bool triage) {
    using namespace std::chrono;
    const UtcTime now = utc_now();
    // A negative day count is treated as 0, which puts the cutoff at the present moment.
    const std::int64_t span_days = std::max<std::int64_t>(days, 0);
    // The span must fit the nanosecond clock, and so must the cutoff.
    constexpr std::int64_t max_days = std::numeric_limits<std::int64_t>::max() / (86400LL * 1'000'000'000LL);
    // The bound works out at 106,751 days. It is checked before the multiplication below, which
    // would otherwise overflow in the conversion to nanoseconds.
    if (span_days > max_days) return fail("Invalid days");
    const nanoseconds span = seconds(span_days * 86400);
    if (now.time_since_epoch() < nanoseconds::min() + span) return fail("Invalid date range");
    const UtcTime cutoff = now - span;

    std::string text = fmt::format(
        "SELECT {} FROM message WHERE folderRole='inbox' AND date>=?{} AND NOT EXISTS(SELECT 1 FROM account WHERE "
        "lower(account.email)=lower(message.fromAddress))",
        triage ? message_columns_cut_bodies : message_columns_no_bodies, within_budget());
    // Values must be added in the order of their question marks: cutoff, accounts, patterns,
    // limit.
    sql::Params params{sql::text(format_store_datetime(cutoff))};
    append_in_condition(text, params, "accountId", accountIds);
    // NOT EXISTS rather than NOT IN: one NULL messageId in taskScan would
    // otherwise make the condition unknown for every row.
    text += triage ? " AND bodyFetched=1 AND NOT EXISTS(SELECT 1 FROM taskScan ts WHERE ts.messageId=message.id)"
                   : " AND isAnswered=0";
    // The last pattern depends on the caller: triage drops senders with "marketing" but keeps
    // "info@", while the awaiting list does the opposite.
    const std::array<const char*, 8> patterns = {"noreply",       "no-reply",     "donotreply",
                                                 "newsletter",    "mailer-daemon", "notifiche",
                                                 "notification",  triage ? "marketing" : "info@"};
    for (const char* pattern : patterns) {
        // instr gives 0 when the pattern does not occur. The address is lowered first, so the
        // patterns must be written in lower case.
        text += " AND instr(lower(fromAddress),?)=0";
        params.push_back(sql::text(pattern));
    }
    text += " ORDER BY date DESC LIMIT ?";
    params.push_back(capped_limit(limit));
    return query_messages(c, text, params);
}

}  // namespace

Result<void> MailArchive::upsert_agent_draft(const AgentDraft& draft) const {
    return with_connection([&](sql::Connection& c) { return upsert_record(c, tables::agent_draft, to_json(draft)); });
}

// Without a status the drafts of every status are given, newest first in both cases.
Result<std::vector<AgentDraft>> MailArchive::load_agent_drafts(const std::optional<DraftStatus>& status) const {
    return with_connection([&](sql::Connection& c) {
        return status ? query_agent_drafts(c, "SELECT * FROM agentDraft WHERE status=? ORDER BY createdAt DESC",
                                           {sql::text(to_string(*status))})
                      : query_agent_drafts(c, "SELECT * FROM agentDraft ORDER BY createdAt DESC", {});
    });
}

// For an entry that is complete at once: it is stored as begin_agent_audit does, and the new row's
// id is dropped.
Result<void> MailArchive::append_agent_audit(const AgentAuditEntry& entry) const {
    auto id = begin_agent_audit(entry);
    if (!id) return fail(id.error());
    return {};
}

Result<std::vector<AgentAuditEntry>> MailArchive::load_agent_audit(std::uint64_t limit) const {
    return with_connection([&](sql::Connection& c) {
        return query_agent_audit(c, "SELECT * FROM agentAudit ORDER BY at DESC LIMIT ?", {sql::capped(limit)});
    });
}

// Stores the entry before its outcome is known and gives the row id that finish_agent_audit needs
// to complete it.
Result<std::int64_t> MailArchive::begin_agent_audit(const AgentAuditEntry& entry) const {
    return with_connection([&](sql::Connection& c) -> Result<std::int64_t> {
        auto inserted = c.run("INSERT INTO agentAudit(tool,summary,allowed,at) VALUES(?,?,?,?)",
                              {sql::text(entry.tool), sql::text(entry.summary), sql::boolean(entry.allowed),
                               sql::text(format_store_datetime(entry.at))});
        if (!inserted) return fail(inserted.error());
        // Must be read on the same connection and before another insert, since SQLite keeps just
        // the latest rowid per connection.
        return static_cast<std::int64_t>(sqlite3_last_insert_rowid(c.raw()));
    });
}

// Overwrites all four columns of the row from begin_agent_audit, the time included, so entry must
// be complete and not hold the changes alone.
Result<void> MailArchive::finish_agent_audit(std::int64_t id, const AgentAuditEntry& entry) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        auto changed = c.execute("UPDATE agentAudit SET tool=?,summary=?,allowed=?,at=? WHERE id=?",
                                 {sql::text(entry.tool), sql::text(entry.summary), sql::boolean(entry.allowed),
                                  sql::text(format_store_datetime(entry.at)), sql::integer(id)});
        if (!changed) return fail(changed.error());
        // An update that matches no row is no SQL error, so an unknown id shows only in the count
        // of changed rows.
        if (*changed != 1) return fail("Agent audit attempt missing");
        return {};
    });
}

// Finds messages by full text for an agent, without bodies. Too long a query or too many words is
// an error, not a silently shortened search.
Result<std::vector<MailMessage>> MailArchive::agent_search_messages(std::string_view query,
                                                                    const std::optional<IdSet>& accountIds,
                                                                    std::uint64_t limit) const {
    // Checked before the split into words, which bounds the work of word_terms.
    if (query.size() > max_search_bytes) return fail("Search query too long");
    std::vector<std::string> words = word_terms(query);
    // A query without a word, such as punctuation alone, finds nothing and never reaches the
    // database.
    if (words.empty()) return std::vector<MailMessage>{};
    if (words.size() > max_search_words) return fail("Too many search terms");
    MatchQuery match{std::string(message_columns_no_bodies), within_budget(), {}, fts_expression(words, "*", " AND "),
                     {}, std::min(limit, list_cap)};
    // "+" keeps the account index out of the plan: the full-text match drives.
    append_in_condition(match.conditions, match.params, "+accountId", accountIds);
    return with_connection([&](sql::Connection& c) { return read_newest_matches(c, match); });
}

// Runs the general message query with the agent's limits added. The budget condition, the order
// and the limit are appended as text, so message_query_sql must end inside its WHERE clause and
// the limit must be the last parameter.
Result<std::vector<MailMessage>> MailArchive::agent_message_list(const MessageQuery& query) const {
    BuiltQuery built = message_query_sql(query, message_columns_no_bodies);
    built.sql += within_budget() + " ORDER BY date DESC LIMIT ?";
    built.params.push_back(capped_limit(query.limit));
    return with_connection([&](sql::Connection& c) { return query_messages(c, built.sql, built.params); });
}

Result<std::optional<MailMessage>> MailArchive::agent_message_by_id(const std::string& id) const {
    return with_connection([&](sql::Connection& c) { return bounded_message_by_id(c, id); });
}

// Gathers the messages that share the given message's thread key, or its Message-ID, within its
// account. One query reads the rows that fit the budget and a second finds out whether any were
// left out for their size.
Result<AgentThread> MailArchive::agent_thread(const MailMessage& message) const {
    // The thread key and the Message-ID each reach their index (an OR of the
    // two, or the account's index, would scan the account's rows).
    const sql::Params members{sql::text(message.accountId), sql::text(message.threadKey), sql::text(message.accountId),
                              sql::optional_text(message.messageId)};
    // The thread key half of the union is not tied to an account, so the outer accountId condition
    // is what keeps other accounts' messages out. The text ends with the size expression, and each
    // query adds its own comparison.
    const std::string where = fmt::format(
        " FROM message WHERE +accountId=? AND rowid IN (SELECT rowid FROM message WHERE threadKey=? UNION SELECT rowid "
        "FROM message WHERE accountId=? AND messageId=?) AND ({})",
        message_row_size_sql);
    sql::Params params = members;
    params.push_back(sql::text(message.id));
    // One row above the cap is requested: 33 rows back mean that the thread goes on, while 32 or
    // fewer are all there is.
    params.push_back(sql::capped(thread_cap + 1));
    // The expression id<>? is 0 for the requested message and 1 for the others, so that message
    // comes first and the cap cannot cut it. The others follow from oldest to newest.
    const std::string rows_sql = fmt::format("SELECT {}{} <= {} ORDER BY (id<>?),date LIMIT ?",
                                             message_columns_cut_bodies, where, message_row_budget);
    const std::string oversized_sql = fmt::format("SELECT EXISTS(SELECT 1{} > {})", where, message_row_budget);
    return with_connection([&](sql::Connection& c) -> Result<AgentThread> {
        auto rows = query_messages(c, rows_sql, params);
        if (!rows) return fail(rows.error());
        auto oversized = sql::query_exists(c, oversized_sql, members);
        if (!oversized) return fail(oversized.error());
        AgentThread thread{std::move(*rows), *oversized};
        if (thread.messages.size() > thread_cap) {
            // Drops the extra row that only served to detect a longer thread.
            thread.messages.resize(thread_cap);
            thread.truncated = true;
        }
        return thread;
    });
}

// Unanswered inbox mail from people, without bodies.
Result<std::vector<MailMessage>> MailArchive::agent_awaiting_reply(std::int64_t days,
                                                                   const std::optional<IdSet>& accountIds,
                                                                   std::uint64_t limit) const {
    return with_connection([&](sql::Connection& c) { return inbox_from_people(c, days, accountIds, limit, false); });
}

// Inbox mail whose body was fetched and which has no taskScan row yet, with bodies cut to size.
Result<std::vector<MailMessage>> MailArchive::agent_triage_candidates(std::int64_t days,
                                                                      const std::optional<IdSet>& accountIds,
                                                                      std::uint64_t limit) const {
    return with_connection([&](sql::Connection& c) { return inbox_from_people(c, days, accountIds, limit, true); });
}

// Counts how often each address appears as a To recipient in the newest sent mail, and takes the
// time of the reading as the context's now.
Result<TaskScoreContext> MailArchive::agent_task_score_context(const std::optional<IdSet>& accountIds) const {
    // length of a BLOB counts bytes, where length of text would count characters. Larger recipient
    // lists are left out before json_each expands them.
    std::string inner = "SELECT toList FROM message WHERE folderRole='sent' AND length(CAST(toList AS BLOB))<=65536";
    sql::Params params;
    append_in_condition(inner, params, "accountId", accountIds);
    inner += " ORDER BY date DESC LIMIT 10000";
    const std::string text =
        "SELECT json_extract(j.value,'$.address'),COUNT(*) FROM (" + inner +
        ") m,json_each(m.toList) j WHERE json_type(j.value,'$.address')='text' AND "
        "length(CAST(json_extract(j.value,'$.address') AS BLOB))<=4096 GROUP BY json_extract(j.value,'$.address') "
        "LIMIT 10000";
    return with_connection([&](sql::Connection& c) -> Result<TaskScoreContext> {
        TaskScoreContext context;
        auto read = sql::for_each_row(c, text, params, [&](const sql::Statement& row) -> Result<void> {
            auto address = row.text_at(0);
            if (!address) return fail(address.error());
            auto count = row.integer_at(1);
            if (!count) return fail(count.error());
            context.sentCounts[*address] = static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0));
            return {};
        });
        if (!read) return fail(read.error());
        context.now = utc_now();
        return context;
    });
}

// Without a status this gives every visible task that is not done. Visibility is checked per task
// and may read its source message.
Result<std::vector<TaskItem>> MailArchive::agent_tasks(const std::optional<TaskStatus>& status,
                                                       const AgentScope& scope) const {
    // Comparing an empty optional with done gives false, so the argument is true only when done
    // tasks were asked for.
    auto tasks = load_tasks(status == TaskStatus::done);
    if (!tasks) return fail(tasks.error());
    return with_connection([&](sql::Connection& c) -> Result<std::vector<TaskItem>> {
        std::vector<TaskItem> kept;
        for (TaskItem& task : *tasks) {
            const bool wanted = status ? task.status == *status : task.status != TaskStatus::done;
            if (wanted && task_visible(c, task, scope)) kept.push_back(std::move(task));
        }
        return kept;
    });
}

// A task outside the scope gives the same empty result as an unknown id, so an agent cannot probe
// for hidden tasks.
Result<std::optional<TaskItem>> MailArchive::agent_task_by_id(const std::string& id, const AgentScope& scope) const {
    return with_connection([&](sql::Connection& c) -> Result<std::optional<TaskItem>> {
        auto task = first_of(query_tasks(c, "SELECT * FROM task WHERE id=?", {sql::text(id)}));
        if (!task || !*task) return task;
        if (!task_visible(c, **task, scope)) return std::optional<TaskItem>();
        return task;
    });
}

// Saves a task unless the agent can already see an open one like it. False means a duplicate was
// found and nothing was written; task is then unchanged.
Result<bool> MailArchive::insert_agent_task(TaskItem& task, const AgentScope& scope) const {
    return with_connection([&](sql::Connection& c) {
        // An immediate transaction takes the write lock before the duplicate check, so two callers
        // cannot both find no duplicate and both insert.
        return in_transaction(c, sql::TransactionMode::immediate, [&]() -> Result<bool> {
            auto open = query_tasks(c, "SELECT * FROM task WHERE status<>'done'", {});
            if (!open) return fail(open.error());
            if (is_duplicate_task(c, *open, task, scope)) return false;
            // The caller's object is changed too, so it shows the values that are saved.
            task.updatedAt = utc_now();
            task.completedAt.reset();
            if (auto saved = upsert_record(c, tables::task, to_json(task)); !saved) return fail(saved.error());
            // Done in the task's own transaction. Messages with a taskScan row are no longer
            // offered by agent_triage_candidates.
            if (task.sourceMessageId) {
                if (auto scanned = write_task_scans(c, {*task.sourceMessageId}, 1); !scanned) {
                    return fail(scanned.error());
                }
            }
            return true;
        });
    });
}

}  // namespace quillery
