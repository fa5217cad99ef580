// The server's own store queries: every message row they return fits the
// 65,536-byte field budget, bodies are left out or cut to 20,000 characters,
// row counts are capped, and the audit row is completed.
//
// Each function works on a connection the caller has locked
// (MailArchive::with_connection), so several can share one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/agent.h"
#include "models/message.h"
#include "models/task.h"
#include "store/message_query.h"
#include "store/row_mapping.h"
#include "store/sqlite_connection.h"

namespace quillery::mcp {

inline constexpr std::int64_t kRowBudget = 65536;
inline constexpr std::uint64_t kListCap = 100;
inline constexpr const char* kMessageNotAllowedText = "Messaggio non trovato o non consentito";

struct ThreadResult {
    std::vector<MailMessage> messages;
    bool truncated = false;
};

Result<std::vector<MailMessage>> search_agent_messages(sql::Connection& db, std::string_view query,
                                                       const std::optional<IdSet>& accounts, std::uint64_t limit);
Result<ThreadResult> agent_thread_messages(sql::Connection& db, const MailMessage& message);
Result<std::optional<MailMessage>> agent_message_by_id(sql::Connection& db, const std::string& id);
Result<std::vector<MailMessage>> agent_query_messages(sql::Connection& db, const MessageQuery& query);
Result<std::int64_t> count_agent_messages(sql::Connection& db, const MessageQuery& query);
// Triage form: bodies cut, not yet in taskScan; otherwise: no bodies, unanswered.
Result<std::vector<MailMessage>> agent_inbox_candidates(sql::Connection& db, std::int64_t days,
                                                        const std::optional<IdSet>& accounts, std::uint64_t limit,
                                                        bool triage);
Result<std::vector<MailMessage>> agent_unlabelled_messages(sql::Connection& db, UtcTime cutoff,
                                                           const std::optional<IdSet>& accounts, std::uint64_t limit);
Result<TaskScoreContext> agent_task_score_context(sql::Connection& db, const std::optional<IdSet>& accounts);

// The new row's id.
Result<std::int64_t> insert_agent_audit(sql::Connection& db, const AgentAuditEntry& entry);
Result<void> finish_agent_audit(sql::Connection& db, std::int64_t id, const AgentAuditEntry& entry);

// The message, or "Messaggio non trovato o non consentito" for a missing,
// oversized or not allowed one alike.
Result<MailMessage> allowed_message(sql::Connection& db, const IdSet& allowed, const std::string& id);
bool task_visible_to_agent(sql::Connection& db, const TaskItem& task, const AgentAccessPolicy& policy,
                           const IdSet& allowed);
Result<std::optional<TaskItem>> task_by_id(sql::Connection& db, const std::string& id);
Result<std::vector<TaskItem>> open_tasks(sql::Connection& db);

// Inserts or updates the message's taskScan row.
Result<void> record_task_scan(sql::Connection& db, const std::string& message_id, std::int64_t task_count);

// The key that ties labels to a message: its Message-ID, else "id:" and its id.
std::string message_key(const MailMessage& message);

}  // namespace quillery::mcp
