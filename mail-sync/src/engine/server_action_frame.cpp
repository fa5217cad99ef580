/*
 * Gathers what a server action needs in a fixed order: lock, stored account, login, then work on
 * the session. The single-message fetch runs the whole path and hands the frame on to its caller,
 * lock included. The helpers at the end need no frame: they split a selection into groups by
 * folder or account and collect its ids.
 */
#include "engine/server_action_frame.h"

#include "engine/operation_frame.h"
#include "imap/imap_connect.h"
#include "imap/imap_messages.h"
#include "store/mail_archive.h"

namespace quillery {

Result<ServerActionFrame> ServerActionFrame::lock_account(AccountLockTable& locks, const MailArchive& store,
                                                          const std::string& account_id) {
    // The lock comes first, so the account read next is not being changed by another holder, such
    // as update_account. If that read fails, the local lock is released on return.
    auto lock = locks.lock_account(account_id);
    if (!lock) return fail(lock.error());
    auto account = stored_account(store, account_id);
    if (!account) return fail(account.error());
    return ServerActionFrame(std::move(*lock), std::move(*account));
}

// session() may be used only after this has succeeded; a failed login leaves session_ as it was.
Result<void> ServerActionFrame::log_in() {
    auto session = log_in_to_account(account_);
    if (!session) return fail(session.error());
    session_ = std::move(*session);
    return {};
}

Result<FetchedStoredMessage> fetch_stored_message(AccountLockTable& locks, const MailArchive& store,
                                                  const MailMessage& message) {
    auto frame = ServerActionFrame::lock_account(locks, store, message.accountId);
    if (!frame) return fail(frame.error());
    auto folder = stored_folder(store, frame->account().id, message.folderId);
    if (!folder) return fail(folder.error());
    // The store checks run before the login, so a stale selection costs no connection.
    if (auto unchanged = ensure_message_unchanged(store, message); !unchanged) return fail(unchanged.error());
    if (auto login = frame->log_in(); !login) return fail(login.error());
    if (auto status = open_stored_folder(frame->session(), *folder, true); !status) return fail(status.error());
    auto uid = imap::message_uid(message);
    if (!uid) return fail(uid.error());
    auto raw = imap::fetch_raw_message(frame->session(), *uid);
    if (!raw) return fail(raw.error());
    // The fetch itself worked, but the server returned no message for this UID.
    if (!*raw) return fail("Email non più presente sul server");
    return FetchedStoredMessage{std::move(*frame), std::move(**raw)};
}

FolderGroups group_by_folder(const std::vector<MailMessage>& messages) {
    FolderGroups groups;
    for (const MailMessage& message : messages) groups[message.folderId].push_back(message);
    return groups;
}

AccountGroups group_by_account_and_folder(const std::vector<MailMessage>& messages) {
    AccountGroups groups;
    // operator[] creates a missing group on first use: messages in A/x, B/y and A/x give A/x two
    // messages in the given order and B/y one.
    for (const MailMessage& message : messages) groups[message.accountId][message.folderId].push_back(message);
    return groups;
}

std::vector<std::string> message_ids(const std::vector<MailMessage>& messages) {
    std::vector<std::string> ids;
    ids.reserve(messages.size());
    for (const MailMessage& message : messages) ids.push_back(message.id);
    return ids;
}

}  // namespace quillery
