/*
 * Watches one account's inbox and calls back on changes until a stop is set or an error ends the
 * watch. The inbox path comes from the stored folders; the session then opens that folder, and one
 * capability check decides between IDLE and polling for all waits of the loop.
 */
#include <memory>
#include <string>

#include "engine/operation_frame.h"
#include "engine/sync_engine.h"
#include "imap/imap_connect.h"
#include "imap/imap_idle.h"
#include "imap/imap_messages.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

Result<std::string> watched_path(const MailArchive& store, const std::string& account_id) {
    auto folders = store.load_folders(account_id);
    if (!folders) return fail(folders.error());
    for (const Folder& folder : *folders) {
        if (folder.role == FolderRole::inbox) return folder.path;
    }
    // Used when no stored folder has the inbox role; IMAP reserves this name for the inbox.
    return std::string("INBOX");
}

}  // namespace

Result<void> SyncEngine::watch_inbox(const MailArchive& store, const std::string& account_id, StopFlag stop,
                                     ChangeCallback on_change) {
    auto account = stored_account(store, account_id);
    if (!account) return fail(account.error());
    auto path = watched_path(store, account_id);
    if (!path) return fail(path.error());
    // This function takes no account lock, so a watch that runs for hours does not block
    // operations that need it.
    auto session = log_in_to_account(*account);
    if (!session) return fail(session.error());
    if (auto opened = imap::open_folder(**session, *path, true); !opened) return fail(opened.error());
    auto use_idle = imap::server_has_capability(**session, "IDLE");
    if (!use_idle) return fail(use_idle.error());

    // A stop ends the current wait within a stop check; a change seen by
    // that wait is not reported.
    for (;;) {
        if (is_set(stop)) return {};
        auto changed = imap::wait_for_change(**session, *path, *use_idle, timings_.watch_wait, stop, timings_.waits);
        if (!changed) return fail(changed.error());
        if (*changed && !is_set(stop) && on_change) on_change();
    }
}

}  // namespace quillery
