#include "app/job_bodies.h"

#include "style/style_analysis.h"
#include "style/style_profile_setting.h"
#include "watchers/new_mail.h"

namespace quillery {

namespace {

MessageFlag transport_flag(FlagColumn kind) { return kind == FlagColumn::seen ? MessageFlag::seen : MessageFlag::flagged; }

MessageQuery unread_inbox_query() {
    MessageQuery query;
    query.role = FolderRole::inbox;
    query.unreadOnly = true;
    query.limit = 200;
    return query;
}

void set_progress(StyleProgress& progress, std::size_t done, std::optional<std::size_t> total = std::nullopt) {
    std::lock_guard lock(progress.lock);
    progress.done = done;
    if (total) progress.total = *total;
}

}  // namespace

void wipe_secret(std::string& secret) {
    secret.resize(secret.capacity());
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

Result<std::vector<MailMessage>> messages_by_ids(const MailArchive& store, const std::vector<std::string>& ids) {
    std::vector<MailMessage> found;
    for (const std::string& id : ids) {
        auto message = store.message_by_id(id);
        if (!message) return fail(message.error());
        if (*message) found.push_back(std::move(**message));
    }
    return found;
}

std::set<std::string> folder_ids_of(const MailArchive& store, const std::vector<std::string>& message_ids) {
    std::set<std::string> folders;
    if (auto messages = messages_by_ids(store, message_ids))
        for (const MailMessage& message : *messages) folders.insert(message.folderId);
    return folders;
}

void recount_folders(const MailArchive& store, const std::set<std::string>& folder_ids) {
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

Result<void> update_account_job(const MailArchive& store, MailTransport& transport, const Account& account,
                                std::optional<std::string> password) {
    auto result = transport.update_account(store, account,
                                           password ? std::optional<std::string_view>(*password) : std::nullopt);
    if (password) wipe_secret(*password);
    return result;
}

Result<void> add_account_job(const MailArchive& store, MailTransport& transport, const Account& account,
                             std::string password) {
    auto result = transport.test_account(account, password);
    if (result) result = transport.add_account(store, account, password);
    wipe_secret(password);
    return result;
}

Result<void> remove_account_job(const MailArchive& store, MailTransport& transport, const std::string& account_id) {
    return transport.remove_account(store, account_id);
}

Result<std::uint64_t> auto_label_job(const MailArchive& store, UtcTime since) {
    return store.auto_label_messages(since, 2000);
}

Result<void> fetch_sent_bodies(const MailArchive& store, MailTransport& transport, std::uint64_t limit,
                               StyleProgress& progress) {
    auto accounts = store.load_accounts();
    if (!accounts) return fail(accounts.error());
    std::vector<MailMessage> pending;
    for (const Account& account : *accounts) {
        auto sent = store.folder_for_role(account.id, FolderRole::sent);
        if (!sent) return fail(sent.error());
        if (!*sent) continue;
        auto messages = store.messages_without_body((*sent)->id, limit);
        if (!messages) return fail(messages.error());
        pending.insert(pending.end(), messages->begin(), messages->end());
    }
    set_progress(progress, 0, pending.size());
    std::size_t fetched = 0;
    std::optional<Error> last_failure;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (auto body = transport.fetch_message_body(store, pending[i])) {
            ++fetched;
        } else {
            last_failure = body.error();
        }
        set_progress(progress, i + 1);
    }
    if (fetched == 0 && last_failure) return fail(*last_failure);
    return {};
}

Result<std::optional<WritingStyleProfile>> style_analysis_job(const MailArchive& store, MailTransport& transport,
                                                              bool fetch_first, StyleProgress& progress,
                                                              const std::map<std::string, std::string>& signatures) {
    if (fetch_first) {
        if (auto fetched = fetch_sent_bodies(store, transport, 400, progress); !fetched) return fail(fetched.error());
    }
    {
        std::lock_guard lock(progress.lock);
        progress.analysing = true;
    }
    auto messages = store.messages_with_body(std::nullopt, 1500);
    if (!messages) return fail(messages.error());
    std::optional<WritingStyleProfile> profile = analyze_writing_style(*messages, signatures);
    if (!profile || profile->analyzedCount == 0) return std::optional<WritingStyleProfile>();
    if (auto saved = save_style_profile(store, style_profile_setting_key, *profile); !saved) return fail(saved.error());
    return profile;
}

Result<SyncJobResult> sync_job(const MailArchive& store, MailTransport& transport) {
    auto before = store.load_messages(unread_inbox_query());
    if (!before) return fail(before.error());
    const auto snapshot = message_id_set(std::move(*before));
    auto summary = transport.sync_all_accounts(store);
    if (!summary) return fail(summary.error());
    SyncJobResult result{std::move(*summary), {}};
    if (result.summary.new_messages == 0) return result;
    auto after = store.load_messages(unread_inbox_query());
    if (!after) return fail(after.error());
    result.new_messages = new_messages_since(std::move(*after), snapshot);
    return result;
}

}  // namespace quillery
