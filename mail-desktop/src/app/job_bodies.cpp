/*
 * Carries out the background jobs on the store and the mail transport. The flag, move and delete
 * jobs take ids, read the messages from the store when they run and pass them to the transport,
 * returning an error as soon as a step fails. The sync job instead compares the unread inbox
 * before and after syncing.
 */
#include "app/job_bodies.h"

#include "watchers/new_mail.h"

namespace quillery {

namespace {

// A kind other than seen maps to flagged.
MessageFlag transport_flag(FlagColumn kind) { return kind == FlagColumn::seen ? MessageFlag::seen : MessageFlag::flagged; }

// Serves both reads of sync_job, so the two lists are comparable; each holds at most 200 messages.
MessageQuery unread_inbox_query() {
    MessageQuery query;
    query.role = FolderRole::inbox;
    query.unreadOnly = true;
    query.limit = 200;
    return query;
}

}  // namespace

Result<std::vector<MailMessage>> messages_by_ids(const MailArchive& store, const std::vector<std::string>& ids) {
    std::vector<MailMessage> found;
    for (const std::string& id : ids) {
        auto message = store.message_by_id(id);
        if (!message) return fail(message.error());
        // The result wraps an optional: an error ends the loop, while an id the store no longer
        // has is skipped. The list can therefore be shorter than ids, or empty.
        if (*message) found.push_back(std::move(**message));
    }
    return found;
}

std::set<std::string> folder_ids_of(const MailArchive& store, const std::vector<std::string>& message_ids) {
    std::set<std::string> folders;
    // A store error gives an empty set, so the caller then has no folder to recount.
    if (auto messages = messages_by_ids(store, message_ids))
        for (const MailMessage& message : *messages) folders.insert(message.folderId);
    return folders;
}

void recount_folders(const MailArchive& store, const std::set<std::string>& folder_ids) {
    // The result is dropped on purpose: one folder's failure does not keep the others from being
    // recounted.
    for (const std::string& id : folder_ids) (void)store.recount_folder(id);
}

Result<void> flags_job(const MailArchive& store, MailTransport& transport, const std::vector<std::string>& ids,
                       FlagColumn kind, bool value) {
    auto messages = messages_by_ids(store, ids);
    if (!messages) return fail(messages.error());
    return transport.store_flags(store, *messages, transport_flag(kind), value);
}

Result<void> move_job(const MailArchive& store, MailTransport& transport, const std::vector<std::string>& ids,
                      FolderRole role) {
    auto messages = messages_by_ids(store, ids);
    if (!messages) return fail(messages.error());
    return transport.move_on_server(store, *messages, role);
}

Result<void> delete_job(const MailArchive& store, MailTransport& transport, const std::vector<std::string>& ids) {
    auto messages = messages_by_ids(store, ids);
    if (!messages) return fail(messages.error());
    return transport.delete_on_server(store, *messages);
}

Result<void> remove_account_job(const MailArchive& store, MailTransport& transport, const std::string& account_id) {
    return transport.remove_account(store, account_id);
}

Result<std::uint64_t> auto_label_job(const MailArchive& store, UtcTime since) {
    return store.auto_label_messages(since, 2000);
}

Result<SyncJobResult> sync_job(const MailArchive& store, MailTransport& transport) {
    auto before = store.load_messages(unread_inbox_query());
    if (!before) return fail(before.error());
    // Must be taken before the sync; afterwards the new messages would already be in the set and
    // none would count as new.
    const auto snapshot = message_id_set(std::move(*before));
    auto summary = transport.sync_all_accounts(store);
    if (!summary) return fail(summary.error());
    SyncJobResult result{std::move(*summary), {}};
    if (result.summary.new_messages == 0) return result;
    auto after = store.load_messages(unread_inbox_query());
    // This fails the job even though the sync itself has already completed.
    if (!after) return fail(after.error());
    // With a and b in the snapshot and a, b and c read now, c alone can be kept.
    result.new_messages = new_messages_since(std::move(*after), snapshot);
    return result;
}

}  // namespace quillery
