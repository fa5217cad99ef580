/*
 * Runs the SQL behind an agent's reading of the mail store and its record of what was done. The
 * message readers join a column list, a condition, the size limit and an account filter, and bind
 * parameters in the order of their question marks. The lookup by id is the base for the permission
 * checks on messages and on tasks. An audit record takes two calls: the insert returns the row id
 * that the finishing update needs. Database errors go back as failed results, except in the task
 * visibility check, which answers false.
 */
#include "lib/agent_queries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <set>

#include <sqlite3.h>

#include "filter/search_terms.h"
#include "store/record_readers.h"

namespace quillery::mcp {
namespace {

// The list ends in a comma because one of the two tails below must follow it.
constexpr std::string_view kCommonColumns =
    "id,accountId,folderId,folderRole,uid,messageId,inReplyTo,threadKey,subject,fromName,fromAddress,toList,"
    "ccList,date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,";
// The bodies are still named as columns, with NULL values, so that a row has the same column names
// in both forms.
constexpr std::string_view kSummaryTail = "NULL AS textBody,NULL AS htmlBody,bodyFetched,attachments";
constexpr std::string_view kFullTail =
    "substr(textBody,1,20000) AS textBody,substr(htmlBody,1,20000) AS htmlBody,bodyFetched,attachments";
// length() counts characters for text and bytes for a blob, hence the casts: "è" counts as 2 here.
// The coalesce calls matter because one NULL would make the whole sum NULL, and the comparison
// with the limit would then drop the row. The bodies are not part of the sum.
constexpr std::string_view kSizeExpression =
    "length(CAST(id AS BLOB))+length(CAST(accountId AS BLOB))+length(CAST(folderId AS BLOB))+"
    "coalesce(length(CAST(messageId AS BLOB)),0)+coalesce(length(CAST(inReplyTo AS BLOB)),0)+"
    "length(CAST(threadKey AS BLOB))+length(CAST(subject AS BLOB))+coalesce(length(CAST(fromName AS BLOB)),0)+"
    "length(CAST(fromAddress AS BLOB))+length(CAST(toList AS BLOB))+length(CAST(ccList AS BLOB))+"
    "length(CAST(snippet AS BLOB))+length(CAST(attachments AS BLOB))";
// This is the SQL twin of message_key, and both must change together or labels no longer match
// their messages. An empty messageId counts as missing in both. The table prefix keeps the names
// tied to message inside a subquery on another table.
constexpr std::string_view kMessageKeyExpression = "coalesce(nullif(message.messageId,''),'id:'||message.id)";
constexpr std::size_t kMaxSearchBytes = 4096;
constexpr std::size_t kMaxSearchWords = 64;

std::string summary_columns() { return std::string(kCommonColumns) + std::string(kSummaryTail); }
std::string full_columns() { return std::string(kCommonColumns) + std::string(kFullTail); }
// The text begins with AND, so it can only follow a WHERE condition that is still open.
std::string within_budget() { return " AND (" + std::string(kSizeExpression) + ") <= 65536"; }

// A limit of 500 becomes 100, while 20 stays 20 and 0 stays 0.
sql::Value capped_limit(std::uint64_t limit) { return sql::capped(std::min(limit, kListCap)); }

// "SELECT *" at the start of a built query replaced by the given column list.
std::string with_columns(std::string sql, std::string_view columns) {
    // The 8 is the length of "SELECT *". Only the first match is replaced, and text without one
    // comes back unchanged.
    if (auto at = sql.find("SELECT *"); at != std::string::npos) sql.replace(at, 8, columns);
    return sql;
}

}  // namespace

std::string message_key(const MailMessage& message) {
    if (message.messageId && !message.messageId->empty()) return *message.messageId;
    return "id:" + message.id;
}

Result<std::vector<MailMessage>> search_agent_messages(sql::Connection& db, std::string_view query,
                                                       const std::optional<IdSet>& accounts, std::uint64_t limit) {
    if (query.size() > kMaxSearchBytes) return fail("Search query too long");
    std::vector<std::string> words = word_terms(query);
    // A query that yields no words is answered with an empty list, so no empty MATCH expression
    // reaches the database.
    if (words.empty()) return std::vector<MailMessage>{};
    if (words.size() > kMaxSearchWords) return fail("Too many search terms");
    const std::string match = fts_expression(words, "*", " AND ");
    std::string text = "SELECT " + summary_columns() +
                       " FROM message WHERE rowid IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)" +
                       within_budget();
    // The search expression is bound first, then the accounts, then the limit, as their conditions
    // appear in the text. The user's words travel as a parameter and never become part of the SQL.
    sql::Params params{sql::text(match)};
    append_in_condition(text, params, "accountId", accounts);
    text += " ORDER BY date DESC LIMIT ?";
    params.push_back(capped_limit(limit));
    return query_messages(db, text, params);
}

Result<ThreadResult> agent_thread_messages(sql::Connection& db, const MailMessage& message) {
    // A message without a Message-ID binds NULL here, and messageId=NULL matches no row, so only
    // the thread key then gathers the members.
    const sql::Params members{sql::text(message.accountId), sql::text(message.threadKey),
                              sql::optional_text(message.messageId)};
    // The condition stops after the size expression, so that one query can ask for rows within the
    // limit and the other for rows above it.
    const std::string where = " FROM message WHERE accountId=? AND (threadKey=? OR messageId=?) AND (" +
                              std::string(kSizeExpression) + ")";
    sql::Params params = members;
    params.push_back(sql::text(message.id));
    // (id<>?) is 0 for the requested message and 1 for the others, which puts it first and the
    // rest after it by date. It therefore survives the row limit even in a long thread.
    auto rows = query_messages(db, "SELECT " + full_columns() + where + " <= 65536 ORDER BY (id<>?),date LIMIT 33",
                               params);
    if (!rows) return fail(rows.error());
    // This query has no ordering and so takes only the shared parameters. One member left out for
    // its size is enough to mark the thread as truncated.
    auto oversized = sql::query_exists(db, "SELECT EXISTS(SELECT 1" + where + " > 65536)", members);
    if (!oversized) return fail(oversized.error());
    ThreadResult result{std::move(*rows), *oversized};
    // The 33rd row only shows that there is more: it is removed, leaving 32, and the flag is set.
    // A thread of exactly 32 fitting messages is returned whole.
    if (result.messages.size() == 33) {
        result.messages.pop_back();
        result.truncated = true;
    }
    return result;
}

Result<std::optional<MailMessage>> agent_message_by_id(sql::Connection& db, const std::string& id) {
    return first_of(
        query_messages(db, "SELECT " + full_columns() + " FROM message WHERE id=?" + within_budget(), {sql::text(id)}));
}

Result<std::vector<MailMessage>> agent_query_messages(sql::Connection& db, const MessageQuery& query) {
    BuiltQuery built = message_query_sql(query);
    // The built query must end inside its WHERE clause, with no order or limit of its own, because
    // all of these are appended here. The limit's parameter goes last for the same reason.
    std::string text = with_columns(std::move(built.sql), "SELECT " + summary_columns()) + within_budget() +
                       " ORDER BY date DESC LIMIT ?";
    built.params.push_back(capped_limit(query.limit));
    return query_messages(db, text, built.params);
}

// Neither the size limit nor the row cap applies to the count, so it can be higher than the number
// of rows agent_query_messages returns.
Result<std::int64_t> count_agent_messages(sql::Connection& db, const MessageQuery& query) {
    BuiltQuery built = message_query_sql(query);
    return sql::query_count(db, with_columns(std::move(built.sql), "SELECT COUNT(*)"), built.params);
}

Result<std::vector<MailMessage>> agent_inbox_candidates(sql::Connection& db, std::int64_t days,
                                                        const std::optional<IdSet>& accounts, std::uint64_t limit,
                                                        bool triage) {
    using namespace std::chrono;
    const UtcTime now = utc_now();
    // A negative number of days is treated as 0, which puts the cutoff at the present moment.
    const std::int64_t span_days = std::max<std::int64_t>(days, 0);
    // The span must fit the nanosecond clock, and so must the cutoff.
    constexpr std::int64_t max_days = std::numeric_limits<std::int64_t>::max() / (86400LL * 1'000'000'000LL);
    // The division gives 106751, so 106752 days fail here, before the conversion to nanoseconds
    // could overflow.
    if (span_days > max_days) return fail("Invalid days");
    const nanoseconds span = seconds(span_days * 86400);
    // The subtraction below is what could overflow, so the test adds the span to the minimum
    // instead, which stays in range because the span is not negative.
    if (now.time_since_epoch() < nanoseconds::min() + span) return fail("Invalid date range");
    const UtcTime cutoff = now - span;

    // Mail whose sender is one of the store's own accounts is left out, with ASCII letter case
    // ignored.
    std::string text = "SELECT " + (triage ? full_columns() : summary_columns()) +
                       " FROM message WHERE folderRole='inbox' AND date>=?" + within_budget() +
                       " AND NOT EXISTS(SELECT 1 FROM account WHERE lower(account.email)=lower(message.fromAddress))";
    sql::Params params{sql::text(format_store_datetime(cutoff))};
    append_in_condition(text, params, "accountId", accounts);
    // NOT EXISTS rather than NOT IN: one NULL messageId in taskScan would
    // otherwise make the condition unknown for every row.
    text += triage ? " AND bodyFetched=1 AND NOT EXISTS(SELECT 1 FROM taskScan ts WHERE ts.messageId=message.id)"
                   : " AND isAnswered=0";
    // The last pattern depends on the form: triage drops "marketing" senders but keeps info@
    // addresses, and the other form does the reverse. The patterns must be lower case because the
    // address is lowered before the search, and instr looks for them literally, with no wildcards.
    const std::array<const char*, 8> patterns = {"noreply",       "no-reply",     "donotreply",
                                                 "newsletter",    "mailer-daemon", "notifiche",
                                                 "notification",  triage ? "marketing" : "info@"};
    for (const char* pattern : patterns) {
        text += " AND instr(lower(fromAddress),?)=0";
        params.push_back(sql::text(pattern));
    }
    text += " ORDER BY date DESC LIMIT ?";
    params.push_back(capped_limit(limit));
    return query_messages(db, text, params);
}

Result<std::vector<MailMessage>> agent_unlabelled_messages(sql::Connection& db, UtcTime cutoff,
                                                           const std::optional<IdSet>& accounts,
                                                           std::uint64_t limit) {
    std::string text = "SELECT " + full_columns() +
                       " FROM message WHERE folderRole IN ('inbox','archive','other') AND date>=?" + within_budget() +
                       " AND NOT EXISTS(SELECT 1 FROM messageLabel ml WHERE ml.accountId=message.accountId AND "
                       "ml.messageKey=" + std::string(kMessageKeyExpression) + ")";
    sql::Params params{sql::text(format_store_datetime(cutoff))};
    append_in_condition(text, params, "accountId", accounts);
    text += " ORDER BY date DESC LIMIT ?";
    // The caller's limit is not cut to kListCap here, unlike in the message lists above.
    params.push_back(sql::capped(limit));
    auto rows = query_messages(db, text, params);
    if (!rows) return rows;
    // Copies of one message in several folders share a key, and labels belong to the account and
    // key, so one copy is enough. Rows arrive newest first, so the newest is kept. This runs after
    // the SQL limit: 50 rows with one duplicate give 49 messages.
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<MailMessage> kept;
    for (auto& message : *rows) {
        if (seen.emplace(message.accountId, message_key(message)).second) kept.push_back(std::move(message));
    }
    return kept;
}

Result<TaskScoreContext> agent_task_score_context(sql::Connection& db, const std::optional<IdSet>& accounts) {
    // Oversized recipient lists are skipped before their JSON is parsed, and only the 10000 most
    // recent sent messages that remain are counted.
    std::string inner = "SELECT toList FROM message WHERE folderRole='sent' AND length(CAST(toList AS BLOB))<=65536";
    sql::Params params;
    append_in_condition(inner, params, "accountId", accounts);
    inner += " ORDER BY date DESC LIMIT 10000";
    // json_each makes one row per recipient, and entries without a text address are ignored. Lists
    // of [a, b] and [a] give a count of 2 for a and 1 for b. Grouping is exact, so spellings that
    // differ in case are counted apart.
    const std::string text =
        "SELECT json_extract(j.value,'$.address'),COUNT(*) FROM (" + inner +
        ") m,json_each(m.toList) j WHERE json_type(j.value,'$.address')='text' AND "
        "length(CAST(json_extract(j.value,'$.address') AS BLOB))<=4096 GROUP BY json_extract(j.value,'$.address') "
        "LIMIT 10000";
    auto statement = db.prepare(text);
    if (!statement) return fail(statement.error());
    if (auto bound = statement->bind(params); !bound) return fail(bound.error());
    TaskScoreContext context;
    for (;;) {
        auto row = statement->step();
        if (!row) return fail(row.error());
        if (!*row) break;
        auto address = statement->text_at(0);
        if (!address) return fail(address.error());
        auto count = statement->integer_at(1);
        if (!count) return fail(count.error());
        // The count is held at 0 or above before the conversion, since a negative value would
        // become a huge unsigned one.
        context.sentCounts[*address] = static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0));
    }
    context.now = utc_now();
    return context;
}

Result<std::int64_t> insert_agent_audit(sql::Connection& db, const AgentAuditEntry& entry) {
    auto inserted = db.execute("INSERT INTO agentAudit(tool,summary,allowed,at) VALUES(?,?,?,?)",
                               {sql::text(entry.tool), sql::text(entry.summary), sql::boolean(entry.allowed),
                                sql::text(format_store_datetime(entry.at))});
    if (!inserted) return fail(inserted.error());
    // SQLite keeps this value per connection, so it must be read before another insert runs on the
    // same one.
    return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db.raw()));
}

Result<void> finish_agent_audit(sql::Connection& db, std::int64_t id, const AgentAuditEntry& entry) {
    auto changed = db.execute("UPDATE agentAudit SET tool=?,summary=?,allowed=?,at=? WHERE id=?",
                              {sql::text(entry.tool), sql::text(entry.summary), sql::boolean(entry.allowed),
                               sql::text(format_store_datetime(entry.at)), sql::integer(id)});
    if (!changed) return fail(changed.error());
    // An update that matches no row is no error to SQLite, so the changed row count is what
    // reveals an unknown id.
    if (*changed != 1) return fail("Agent audit attempt missing");
    return {};
}

Result<MailMessage> allowed_message(sql::Connection& db, const IdSet& allowed, const std::string& id) {
    auto found = agent_message_by_id(db, id);
    if (!found) return fail(found.error());
    // Sharing one text keeps the reply from revealing that a message exists in an account outside
    // the allowed set.
    if (!*found || !allowed.contains((*found)->accountId)) return fail(kMessageNotAllowedText);
    return std::move(**found);
}

bool task_visible_to_agent(sql::Connection& db, const TaskItem& task, const AgentAccessPolicy& policy,
                           const IdSet& allowed) {
    // A task without an account is visible only when the policy names no account list at all.
    if (task.accountId ? !allowed.contains(*task.accountId) : policy.allowedAccountIds.has_value()) return false;
    if (!task.sourceMessageId) return true;
    auto source = agent_message_by_id(db, *task.sourceMessageId);
    // A task tied to a message is hidden when that message is gone, is oversized, belongs to
    // another account or cannot be read.
    return source && *source && allowed.contains((*source)->accountId);
}

Result<std::optional<TaskItem>> task_by_id(sql::Connection& db, const std::string& id) {
    return first_of(query_tasks(db, "SELECT * FROM task WHERE id=?", {sql::text(id)}));
}

// The triage query tests only whether a row exists, so a count of 0 also keeps the message from
// being offered again.
Result<void> record_task_scan(sql::Connection& db, const std::string& message_id, std::int64_t task_count) {
    auto written = db.execute(
        "INSERT INTO taskScan(messageId,scannedAt,taskCount) VALUES(?,?,?) ON CONFLICT(messageId) DO UPDATE SET "
        "scannedAt=excluded.scannedAt,taskCount=excluded.taskCount",
        {sql::text(message_id), sql::text(format_store_datetime(utc_now())), sql::integer(task_count)});
    if (!written) return fail(written.error());
    return {};
}

// No account filter applies here, so the list can hold tasks that task_visible_to_agent would
// refuse.
Result<std::vector<TaskItem>> open_tasks(sql::Connection& db) {
    return query_tasks(db, "SELECT * FROM task WHERE status<>'done'", {});
}

}  // namespace quillery::mcp
