// The mail store handle: one SQLite connection behind one mutex, shared by
// every job and thread of a program. Copies of a MailArchive share the same
// connection, which closes when the last copy goes. Each operation takes the
// lock for its own statements only and never calls another operation while
// holding it. Every SQL statement on the schema is one of these operations;
// the groups below name the file that holds them (store/archive_*.cpp).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "models/account.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/folder.h"
#include "models/label.h"
#include "models/message.h"
#include "models/task.h"
#include "outbox/outbox_item.h"
#include "outbox/pending_sent_copy.h"
#include "store/contact_table.h"
#include "store/message_query.h"
#include "store/sqlite_connection.h"

namespace quillery {

inline constexpr const char* lock_poisoned_text = "Mail archive connection lock was poisoned";
inline constexpr const char* store_closed_text = "Mail archive connection was closed";

// The message flags the user sets directly.
enum class FlagColumn { seen, flagged };

// Who put a label on a message: the user, the automatic cataloguing, or an
// outside agent. Stored as "user", "local" or "agent".
enum class LabelSource { user, local, agent };
std::string_view to_string(LabelSource source);

// Message id to the ids of the labels on it, in label order.
using MessageLabels = std::map<std::string, std::vector<std::string>>;

struct MessageWithLabels {
    MailMessage message;
    std::vector<std::string> labelIds;
};

// The key that ties labels to a message: its Message-ID, else "id:" and its id.
std::string message_key(const MailMessage& message);

// What an outside agent may see: the messages of `accounts`; tasks of those
// accounts, and tasks of no account unless the user limited the agent to
// some accounts.
struct AgentScope {
    IdSet accounts;
    bool limited = false;
};

// A message's thread as an agent reads it: at most 32 messages, the asked one
// first; truncated when more exist or some were left out for their size.
struct AgentThread {
    std::vector<MailMessage> messages;
    bool truncated = false;
};

// What the last sent_recipient_domains read through it saw: the newest sent
// rows by (rowid, date), each with the domains of its addresses. A sent row
// never changes its recipients in place (a stored id takes new flags only,
// and a move deletes the row and stores a copy with a new rowid), so a row
// under the same rowid and date is the row read then.
struct RecipientDomainReuse {
    std::vector<std::string> rows;
    std::unordered_map<std::string, std::vector<std::string>> domains_by_row;
    std::set<std::string> domains;
};

class MailArchive {
public:
    // ---- messages: reading (archive_messages.cpp) ----
    // Newest first, at most query.limit.
    Result<std::vector<MailMessage>> load_messages(const MessageQuery& query) const;
    // How many messages the query selects (its limit aside).
    Result<std::int64_t> count_messages(const MessageQuery& query) const;
    // The given ids whose messages satisfy the filter.
    Result<std::set<std::string>> filter_message_ids(const std::vector<std::string>& ids,
                                                     const MessageFilter& filter) const;
    // Every letter-and-digit piece of the text must begin a word of the message.
    Result<std::vector<MailMessage>> find_messages(std::string_view text, const std::optional<IdSet>& accountIds,
                                                   std::uint64_t limit) const;
    Result<std::vector<MailMessage>> match_messages(const std::string& expression,
                                                    const std::optional<IdSet>& accountIds, std::uint64_t limit) const;
    Result<std::vector<MailMessage>> messages_without_body(const std::string& folderId, std::uint64_t limit) const;
    // Sent messages whose body is stored, newest first.
    Result<std::vector<MailMessage>> messages_with_body(const std::optional<IdSet>& accountIds,
                                                        std::uint64_t limit) const;
    Result<std::optional<MailMessage>> message_by_message_id(const std::string& accountId,
                                                             const std::string& messageId) const;
    Result<std::optional<MailMessage>> message_by_id(const std::string& id) const;
    Result<std::int64_t> count_unread(const std::optional<std::string>& accountId, FolderRole role) const;
    // count_unread of every account in one pass; accounts without unread
    // messages in the role are left out.
    Result<std::map<std::string, std::int64_t>> unread_counts_by_account(FolderRole role) const;
    Result<std::int64_t> count_inbox_since(const std::optional<std::string>& accountId, UtcTime since) const;

    // ---- messages: synchronisation writes, each one transaction (archive_message_writes.cpp) ----
    // Known ids take only the three flags; new ids are stored whole.
    Result<void> upsert_messages(const std::vector<MailMessage>& messages) const;
    // Deletes the rows of `ids` and stores `copies` in one transaction, so a
    // failed move loses nothing.
    Result<void> move_messages(const std::vector<std::string>& ids, const std::vector<MailMessage>& copies) const;
    Result<void> save_message_body(const std::string& id, const std::optional<std::string>& textBody,
                                   const std::optional<std::string>& htmlBody,
                                   const std::vector<AttachmentInfo>& attachments) const;
    Result<void> apply_server_flags(const std::string& folder_id, const ServerFlags& flags) const;
    // Deletes the folder's stored messages from from_uid on that the server no longer reports.
    Result<void> remove_vanished_messages(const std::string& folder_id, const std::set<std::int64_t>& server_uids,
                                          std::int64_t from_uid) const;
    Result<void> delete_messages(const std::vector<std::string>& ids) const;
    Result<void> set_flag_on_messages(FlagColumn column, bool value, const std::vector<std::string>& ids) const;

    // ---- folders and accounts (archive_folders_accounts.cpp) ----
    Result<void> upsert_account(const Account& account) const;
    Result<std::vector<Account>> load_accounts() const;
    Result<std::optional<Account>> account_by_id(const std::string& id) const;
    // Its folders, messages and label assignments go with it.
    Result<void> delete_account(const std::string& id) const;
    Result<void> upsert_folder(const Folder& folder) const;
    Result<std::vector<Folder>> load_folders(const std::optional<std::string>& accountId) const;
    Result<std::optional<Folder>> folder_for_role(const std::string& accountId, FolderRole role) const;
    // Stored folders keep their sync counters; new ones are written as given.
    Result<void> upsert_folders(const std::vector<Folder>& folders) const;
    // Drops the folder's messages and restarts it at the new UIDVALIDITY.
    Result<void> reset_folder(const std::string& folderId, std::int64_t uidValidity) const;
    Result<void> recount_folder(const std::string& folderId) const;

    // ---- labels (archive_labels.cpp) ----
    Result<void> upsert_label(const MailLabel& label) const;
    Result<std::vector<MailLabel>> load_labels() const;
    // Also clears the label from the saved filters, in the same transaction.
    Result<void> delete_label(const std::string& labelId) const;
    // Rows changed: new assignments, sources taken over, or rows removed.
    Result<std::uint64_t> set_label_on_messages(const std::vector<MailMessage>& messages, const std::string& labelId,
                                                bool add, LabelSource source) const;
    // Adds and removes several labels on the messages in one transaction. An
    // added label takes over an automatic assignment and leaves any other
    // as it is; a removal deletes the assignment whatever its source.
    Result<void> change_message_labels(const std::vector<MailMessage>& messages,
                                       const std::vector<std::string>& addIds,
                                       const std::vector<std::string>& removeIds, LabelSource source) const;
    Result<MessageLabels> labels_for_messages(const std::vector<MailMessage>& messages, bool excludeLocal) const;
    Result<std::uint64_t> clear_auto_labels() const;
    // Label id to its number of unseen inbox messages.
    Result<std::map<std::string, std::uint64_t>> unread_counts_by_label() const;
    // Labels unlabelled mail since `since`; returns how many messages got a label.
    Result<std::uint64_t> auto_label_messages(UtcTime since, std::uint64_t limit) const;
    Result<std::vector<MessageWithLabels>> load_label_examples(std::uint64_t limit) const;
    // Unlabelled inbox, archive and other mail since `since`, one message per
    // label key, within the 65,536-byte row budget, bodies cut to 20,000.
    Result<std::vector<MailMessage>> auto_label_candidates(const std::optional<IdSet>& accountIds, UtcTime since,
                                                           std::uint64_t limit) const;

    // ---- tasks (archive_tasks.cpp) ----
    // Open tasks, with those done in the last 14 days when asked; no order.
    Result<std::vector<TaskItem>> load_tasks(bool withRecentDone) const;
    // The same, converting only the rows stored otherwise than at the last
    // read through `reuse`.
    Result<std::vector<TaskItem>> load_tasks(bool withRecentDone, RecordReuse<TaskItem>& reuse) const;
    // Stamps updatedAt, and completedAt on entering done.
    Result<void> upsert_task(const TaskItem& task) const;
    Result<void> delete_task(const std::string& taskId) const;
    Result<void> record_task_scan(const std::string& messageId, std::uint64_t taskCount) const;
    // The same for several messages, in one transaction.
    Result<void> record_task_scans(const std::vector<std::string>& messageIds, std::uint64_t taskCount) const;

    // ---- agents: drafts, audit and the outside agents' reads and writes (archive_agents.cpp) ----
    // What these return for agents fits the 65,536-byte row budget, with
    // bodies left out (lists) or cut to 20,000 characters, and at most 100 rows.
    Result<void> upsert_agent_draft(const AgentDraft& draft) const;
    // Newest first.
    Result<std::vector<AgentDraft>> load_agent_drafts(const std::optional<DraftStatus>& status) const;
    // The entry's id is ignored; the table assigns the next one.
    Result<void> append_agent_audit(const AgentAuditEntry& entry) const;
    // The same, returning the new row's id for finish_agent_audit.
    Result<std::int64_t> begin_agent_audit(const AgentAuditEntry& entry) const;
    // Rewrites the row begun earlier; fails when it has gone.
    Result<void> finish_agent_audit(std::int64_t id, const AgentAuditEntry& entry) const;
    Result<std::vector<AgentAuditEntry>> load_agent_audit(std::uint64_t limit) const;
    // Full-text search with every word a prefix; bodies left out.
    Result<std::vector<MailMessage>> agent_search_messages(std::string_view query,
                                                           const std::optional<IdSet>& accountIds,
                                                           std::uint64_t limit) const;
    // load_messages in the agents' form.
    Result<std::vector<MailMessage>> agent_message_list(const MessageQuery& query) const;
    // None when missing or over the row budget.
    Result<std::optional<MailMessage>> agent_message_by_id(const std::string& id) const;
    Result<AgentThread> agent_thread(const MailMessage& message) const;
    // Inbox mail of the last `days` days from people (not automatic senders,
    // not the user's own accounts): unanswered, bodies left out...
    Result<std::vector<MailMessage>> agent_awaiting_reply(std::int64_t days, const std::optional<IdSet>& accountIds,
                                                          std::uint64_t limit) const;
    // ... or, for triage, with bodies fetched and not yet scanned for tasks.
    Result<std::vector<MailMessage>> agent_triage_candidates(std::int64_t days,
                                                             const std::optional<IdSet>& accountIds,
                                                             std::uint64_t limit) const;
    // Recipient counts of the accounts' sent mail, now.
    Result<TaskScoreContext> agent_task_score_context(const std::optional<IdSet>& accountIds) const;
    // The tasks of the status (open ones without), as the scope lets the agent see them.
    Result<std::vector<TaskItem>> agent_tasks(const std::optional<TaskStatus>& status, const AgentScope& scope) const;
    // None when missing or not visible in the scope.
    Result<std::optional<TaskItem>> agent_task_by_id(const std::string& id, const AgentScope& scope) const;
    // In one write transaction: false, writing nothing, when an open task the
    // scope sees has the same title (case aside) or the same source message;
    // otherwise stamps and stores the task and marks its source message scanned.
    Result<bool> insert_agent_task(TaskItem& task, const AgentScope& scope) const;

    // ---- outbox (archive_outbox.cpp) ----
    // Earliest sendAt first.
    Result<std::vector<OutboxItem>> load_outbox() const;
    Result<std::optional<OutboxItem>> outbox_item(const std::string& id) const;
    // A row with the same id is replaced in every column.
    Result<void> insert_outbox_item(const OutboxItem& item) const;
    // Queued to sending, never a row the server already accepted; true only
    // when this call claimed it.
    Result<bool> claim_outbox_item(const std::string& id) const;
    Result<void> delete_outbox_item(const std::string& id) const;
    // Deletes unless being sent; true only when a row was deleted.
    Result<bool> cancel_outbox_item(const std::string& id) const;
    // No error clears the stored one; no sendAt keeps the stored one.
    Result<void> update_outbox_status(const std::string& id, OutboxStatus status,
                                      const std::optional<std::string>& error,
                                      const std::optional<UtcTime>& sendAt) const;
    // Queued or failed back to queued, error cleared, due at sendAt; never a
    // row being sent or one the server accepted. True only when a row changed.
    Result<bool> requeue_outbox_item(const std::string& id, UtcTime sendAt) const;
    // Records on a row being sent that the server accepted its mail; true
    // only when a row changed.
    Result<bool> mark_outbox_accepted(const std::string& id, UtcTime acceptedAt) const;
    // Rows left sending by an earlier run become failed, with `error`, or with
    // `sent_error` when the server had accepted their mail; returns how many.
    Result<std::uint64_t> fail_interrupted_sends(const std::string& error, const std::string& sent_error) const;

    // ---- Sent copies kept until filed (archive_sent_copies.cpp) ----
    // Replaces a copy kept for the same account and Message-ID.
    Result<void> keep_sent_copy(const PendingSentCopy& copy) const;
    // Every kept copy without its bytes, oldest first.
    Result<std::vector<PendingSentCopy>> load_pending_sent_copies() const;
    // The account's kept copies with their bytes, oldest first.
    Result<std::vector<PendingSentCopy>> pending_sent_copies_of(const std::string& account_id) const;
    Result<void> note_sent_copy_failure(const std::string& account_id, const std::string& message_id,
                                        const std::string& error) const;
    // A missing copy is no error.
    Result<void> drop_sent_copy(const std::string& account_id, const std::string& message_id) const;

    // ---- contacts and statistics (archive_contacts.cpp) ----
    Result<std::vector<MailMessage>> awaiting_reply_messages(std::int64_t days, std::uint64_t limit) const;
    Result<TaskScoreContext> load_task_score_context(UtcTime now, const std::optional<IdSet>& accountIds) const;
    Result<std::vector<MailAddress>> suggest_contacts(std::string_view text, std::uint64_t limit) const;
    // Every contact suggest_contacts draws on, read in one pass: its
    // suggest() then answers as suggest_contacts would on the same data.
    Result<ContactTable> load_contact_table() const;
    Result<std::set<std::string>> sent_recipient_domains() const;
    // The same, reading the addresses only of the sent rows that were not
    // among those of the last read through `reuse`.
    Result<std::set<std::string>> sent_recipient_domains(RecipientDomainReuse& reuse) const;
    // How many messages awaiting_reply_messages(days, limit) returns, read
    // from the senders alone.
    Result<std::uint64_t> awaiting_reply_count(std::int64_t days, std::uint64_t limit) const;

    // ---- settings (archive_settings.cpp) ----
    // Without a value the key is removed.
    Result<void> set_setting(const std::string& key, const std::optional<std::string>& value) const;
    Result<std::optional<std::string>> get_setting(const std::string& key) const;
    Result<std::vector<SavedFilter>> load_saved_filters() const;
    Result<void> save_saved_filters(const std::vector<SavedFilter>& filters) const;

    // ---- closing (mail_archive.cpp) ----
    // Closes the connection of every copy of this handle once the statement in
    // progress is done; the last connection to the file folds its write-ahead
    // log into the database. Every later operation fails with store_closed_text.
    Result<void> close() const;

    // Takes over a freshly opened connection: configures it and applies the
    // missing migrations. On failure the connection is closed.
    friend Result<MailArchive> migrate_store(sql::Connection connection);
    // Tests and benchmarks reach the connection through it (tests/testing/store_probe.h).
    friend struct StoreProbe;

private:
    // Runs body(connection) under the lock. An exception escaping body marks
    // the handle poisoned; a poisoned or closed handle runs nothing and fails
    // every call.
    template <class Body>
    auto with_connection(Body&& body) const -> std::invoke_result_t<Body, sql::Connection&> {
        using R = std::invoke_result_t<Body, sql::Connection&>;
        std::lock_guard lock(shared_->mutex);
        if (shared_->poisoned) return R(fail(lock_poisoned_text));
        if (shared_->closed) return R(fail(store_closed_text));
        try {
            return body(shared_->connection);
        } catch (const std::exception& e) {
            shared_->poisoned = true;
            return R(fail(e.what()));
        } catch (...) {
            shared_->poisoned = true;
            return R(fail(lock_poisoned_text));
        }
    }

    struct Shared {
        explicit Shared(sql::Connection c) : connection(std::move(c)) {}
        std::mutex mutex;
        bool poisoned = false;
        bool closed = false;
        sql::Connection connection;
    };
    explicit MailArchive(sql::Connection connection)
        : shared_(std::make_shared<Shared>(std::move(connection))) {}

    std::shared_ptr<Shared> shared_;
};

Result<MailArchive> migrate_store(sql::Connection connection);

// Opens (creating when missing) the database file at path as a private file,
// then migrates it. ":memory:" opens a private in-memory database instead.
Result<MailArchive> open_store(const std::filesystem::path& path);

// A new, independent in-memory database with the full schema (demo mode).
Result<MailArchive> open_memory_store();

}  // namespace quillery
