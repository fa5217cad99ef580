// Actions on stored messages: fetching a body, an attachment or the inline
// images on demand, changing a flag, moving and deleting. A stale selection
// (a message changed in the store, a folder whose UIDVALIDITY changed) is
// refused before anything on the server is read or changed.
#include <functional>
#include <optional>

#include "engine/operation_frame.h"
#include "engine/server_action_frame.h"
#include "engine/server_action_removal.h"
#include "engine/sync_engine.h"
#include "mime/message_parser.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

using FolderGroupAction =
    std::function<Result<void>(imap::ImapSession&, const Folder&, const std::vector<MailMessage>&)>;

// Handles the accounts one after another, each under its own lock and on its
// own session, and tries every folder group even after a failure; the first
// error met is returned.
Result<void> for_each_folder_group(AccountLockTable& locks, const MailArchive& store,
                                   const std::vector<MailMessage>& messages, const FolderGroupAction& action) {
    // Stays empty until a group or account fails. Later errors are dropped, so the caller sees one
    // error even when several accounts failed.
    std::optional<Error> first_error;
    auto note = [&first_error](const Error& error) {
        if (!first_error) first_error = error;
    };
    for (const auto& [account_id, folder_groups] : group_by_account_and_folder(messages)) {
        auto frame = ServerActionFrame::lock_account(locks, store, account_id);
        if (!frame) {
            note(frame.error());
            continue;
        }
        // Runs with the account's lock already held. A failed login skips all of this account's
        // folder groups, and the next account still gets its turn.
        if (auto login = frame->log_in(); !login) {
            note(login.error());
            continue;
        }
        // Loaded once per account and searched for each of its groups. A folder id that is not in
        // the list fails its own group only.
        auto folders = store.load_folders(frame->account().id);
        if (!folders) {
            note(folders.error());
            continue;
        }
        for (const auto& [folder_id, group] : folder_groups) {
            auto folder = find_folder(*folders, folder_id);
            if (!folder) {
                note(folder.error());
                continue;
            }
            if (auto done = action(frame->session(), *folder, group); !done) note(done.error());
        }
    }
    // An error here does not mean that nothing was done: with groups A, B and C and a failure in
    // B, the action has also run on A and C.
    if (first_error) return fail(std::move(*first_error));
    return {};
}

// Seen and flagged are written as set; answered is read back from the server
// and the store takes what the server reports.
Result<void> record_flag_change(const MailArchive& store, imap::ImapSession& session, const Folder& folder,
                                const std::vector<MailMessage>& messages, const std::vector<std::uint32_t>& uids,
                                MessageFlag flag, bool value) {
    switch (flag) {
        case MessageFlag::seen: return store.set_flag_on_messages(FlagColumn::seen, value, message_ids(messages));
        case MessageFlag::flagged:
            return store.set_flag_on_messages(FlagColumn::flagged, value, message_ids(messages));
        // The UIDs are asked for on the caller's session, so the folder must still be the selected
        // one. The store is then updated by folder id, because a UID identifies a message only
        // within its folder.
        case MessageFlag::answered: {
            auto fetched = imap::fetch_flags(session, uids);
            if (!fetched) return fail(fetched.error());
            return store.apply_server_flags(folder.id, *fetched);
        }
    }
    // Reached only by a flag value with no case above: nothing is recorded and the call counts as
    // a success.
    return {};
}

// Sets one flag on one folder's messages, on the server first and in the store second. When the
// server refuses, the store keeps its old value; when the store fails after the server agreed, the
// error is returned while the server keeps the new flag.
Result<void> store_flag_in_folder(AccountLockTable& locks, const MailArchive& store, const std::string& folder_id,
                                  const std::vector<MailMessage>& messages, MessageFlag flag, bool value) {
    // The group must not be empty, since front() on an empty vector is undefined. The first
    // message's account stands for the whole group.
    auto frame = ServerActionFrame::lock_account(locks, store, messages.front().accountId);
    if (!frame) return fail(frame.error());
    auto folder = stored_folder(store, frame->account().id, folder_id);
    if (!folder) return fail(folder.error());
    // Checked against the store before the login, so a stale selection is turned down without a
    // session being opened.
    if (auto checked = check_messages_in_folder(store, *folder, messages); !checked) return checked;
    if (auto login = frame->log_in(); !login) return login;
    // The folder has to be open before the UIDs are used, as IMAP reads them against the selected
    // mailbox. A failure here stops the call before any flag is sent.
    if (auto status = open_stored_folder(frame->session(), *folder, false); !status) return fail(status.error());
    auto uids = imap::message_uids(messages);
    if (!uids) return fail(uids.error());
    if (auto stored = imap::store_flag_on_uids(frame->session(), *uids, flag, value); !stored) return stored;
    if (auto recorded = record_flag_change(store, frame->session(), *folder, messages, *uids, flag, value); !recorded)
        return recorded;
    // Comes last because the count has to see the flags just recorded. If it fails, its error is
    // returned although the flag change stands on both sides.
    return store.recount_folder(folder->id);
}

}  // namespace

// Gets the raw message, parses it, saves text, HTML and attachment list, then reads the message
// back. The result is therefore what the store now holds, not the caller's copy with a body added.
Result<MailMessage> SyncEngine::fetch_message_body(const MailArchive& store, const MailMessage& message) {
    auto fetched = fetch_stored_message(account_lock_table_, store, message);
    if (!fetched) return fail(fetched.error());
    // Parsed before the save, so a message that cannot be parsed leaves the stored one as it was.
    auto body = mime::parse_body(fetched->raw);
    if (!body) return fail(body.error());
    if (auto saved = store.save_message_body(message.id, body->text, body->html, body->attachments); !saved)
        return fail(saved.error());
    auto stored = store.message_by_id(message.id);
    if (!stored) return fail(stored.error());
    // The lookup can miss in two ways: an error above means the store could not answer, an empty
    // value here means it has no message with that id.
    if (!*stored) return fail("Email non presente nell'archivio");
    return std::move(**stored);
}

// Each folder group takes the account lock and logs in by itself, so two folders of one account
// mean two logins, unlike the walk that moves and deletes share.
Result<void> SyncEngine::store_flags(const MailArchive& store, const std::vector<MailMessage>& messages,
                                     MessageFlag flag, bool value) {
    // The first failing group ends the call; groups done before it stay done.
    for (const auto& [folder_id, group] : group_by_folder(messages)) {
        if (auto done = store_flag_in_folder(account_lock_table_, store, folder_id, group, flag, value); !done)
            return done;
    }
    return {};
}

// The action gets a session already logged in, with the account locked. Because the walk goes on
// after a failure, an error can come back with other groups already moved.
Result<void> SyncEngine::move_on_server(const MailArchive& store, const std::vector<MailMessage>& messages,
                                        FolderRole target) {
    return for_each_folder_group(account_lock_table_, store, messages,
                                 [&store, target](imap::ImapSession& session, const Folder& folder,
                                                  const std::vector<MailMessage>& group) {
                                     return move_folder_group(store, session, folder, group, target);
                                 });
}

// Takes no target role: each group goes to expunge_in_folder with the folder it is stored in.
// Failures are collected as for a move.
Result<void> SyncEngine::delete_on_server(const MailArchive& store, const std::vector<MailMessage>& messages) {
    return for_each_folder_group(account_lock_table_, store, messages,
                                 [&store](imap::ImapSession& session, const Folder& folder,
                                          const std::vector<MailMessage>& group) {
                                     return expunge_in_folder(store, session, folder, group);
                                 });
}

// Cuts one part out of the raw message by its section, so the attachment must have been listed for
// this same message. The extracted bytes are returned and not saved here.
Result<std::string> SyncEngine::fetch_attachment(const MailArchive& store, const MailMessage& message,
                                                 const AttachmentInfo& attachment) {
    auto fetched = fetch_stored_message(account_lock_table_, store, message);
    if (!fetched) return fail(fetched.error());
    return mime::extract_attachment(fetched->raw, attachment.section);
}

// Works on the whole raw message and needs no attachment list from the caller. The images go back
// to the caller without being written to the store here.
Result<std::vector<InlineImage>> SyncEngine::fetch_inline_images(const MailArchive& store,
                                                                 const MailMessage& message) {
    auto fetched = fetch_stored_message(account_lock_table_, store, message);
    if (!fetched) return fail(fetched.error());
    return mime::parse_inline_images(fetched->raw);
}

}  // namespace quillery
