/*
 * Removes messages from a server folder and then from the store. Both entry points check the
 * messages against the folder and the store, open the folder for writing and ask for the server's
 * capabilities before they change it; the answer decides between MOVE, copy with expunge, and
 * refusal. The local rows go last, so a server step that fails leaves the store as it was. Moving
 * from the trash to the trash ends in the same expunge path as a direct delete.
 */
#include "engine/server_action_removal.h"

#include "engine/operation_frame.h"
#include "engine/server_action_frame.h"
#include "imap/imap_messages.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

// The messages left the folder on the server; the store follows.
Result<void> forget_messages(const MailArchive& store, const Folder& folder, const std::vector<MailMessage>& messages) {
    // The recount needs the rows gone first. A failure here is reported although the server has
    // already removed the messages.
    if (auto deleted = store.delete_messages(message_ids(messages)); !deleted) return deleted;
    return store.recount_folder(folder.id);
}

// Marks exactly these UIDs deleted and expunges them; the caller made sure the
// server has UIDPLUS.
Result<void> expunge_exactly(imap::ImapSession& session, const std::vector<std::uint32_t>& uids) {
    // UID EXPUNGE removes only messages that carry \Deleted, so the mark must come first. The UID
    // list limits it: if another client has marked 5 and 9 and uids holds 7, only 7 goes.
    if (auto marked = imap::mark_deleted(session, uids); !marked) return marked;
    return imap::expunge_uids(session, uids, true);
}

Result<void> expunge_checked(const MailArchive& store, imap::ImapSession& session, const Folder& folder,
                             const std::vector<MailMessage>& messages) {
    // Worked out before the folder is opened, so a failure here stops the group before the session
    // is used.
    auto uids = imap::message_uids(messages);
    if (!uids) return fail(uids.error());
    if (auto status = open_stored_folder(session, folder, false); !status) return fail(status.error());
    auto uidplus = imap::server_has_capability(session, "UIDPLUS");
    if (!uidplus) return fail(uidplus.error());
    // Without UIDPLUS expunge_uids refuses before anything is sent, so asking it
    // ahead of the \Deleted mark leaves the folder untouched.
    if (!*uidplus) return imap::expunge_uids(session, *uids, false);
    if (auto expunged = expunge_exactly(session, *uids); !expunged) return expunged;
    return forget_messages(store, folder, messages);
}

Result<void> move_to_folder(const MailArchive& store, imap::ImapSession& session, const Folder& source,
                            const Folder& target, const std::vector<MailMessage>& messages) {
    // The target is named to the server by its path alone, which has meaning only within the
    // account the session belongs to.
    if (target.accountId != source.accountId) return fail("La cartella di destinazione appartiene a un'altra casella");
    auto uids = imap::message_uids(messages);
    if (!uids) return fail(uids.error());
    if (auto status = open_stored_folder(session, source, false); !status) return fail(status.error());
    auto has_move = imap::server_has_capability(session, "MOVE");
    if (!has_move) return fail(has_move.error());
    if (*has_move) {
        if (auto moved = imap::move_uids(session, *uids, target.path); !moved) return moved;
    } else {
        // Asked before the copy: without UIDPLUS the originals could not be expunged by UID, and
        // the copy would leave duplicates.
        auto uidplus = imap::server_has_capability(session, "UIDPLUS");
        if (!uidplus) return fail(uidplus.error());
        if (!*uidplus) return fail("Spostamento sicuro non disponibile: il server deve supportare MOVE o UIDPLUS");
        // The copy must succeed before the originals are expunged; a failed copy returns before
        // anything is marked in the source.
        if (auto copied = imap::copy_uids(session, *uids, target.path); !copied) return copied;
        if (auto expunged = expunge_exactly(session, *uids); !expunged) return expunged;
    }
    // Rows are removed for the source; none is added for the target here.
    return forget_messages(store, source, messages);
}

}  // namespace

Result<void> expunge_in_folder(const MailArchive& store, imap::ImapSession& session, const Folder& folder,
                               const std::vector<MailMessage>& messages) {
    if (auto checked = check_messages_in_folder(store, folder, messages); !checked) return checked;
    return expunge_checked(store, session, folder, messages);
}

Result<void> move_folder_group(const MailArchive& store, imap::ImapSession& session, const Folder& source,
                               const std::vector<MailMessage>& messages, FolderRole target_role) {
    auto target = store.folder_for_role(source.accountId, target_role);
    if (!target) return fail(target.error());
    if (auto checked = check_messages_in_folder(store, source, messages); !checked) return checked;
    // From the inbox (id 1) to the trash (id 2) this moves; from id 2 itself the ids match and the
    // code goes on below. A second folder with the same role but another id is still emptied into
    // the one the store returned.
    if (*target && (*target)->id != source.id) return move_to_folder(store, session, source, **target, messages);
    // Reached when the store has no folder for the role, or when the source is that folder. An
    // inbox with no archive folder known fails here; a source that has the role itself passes,
    // even with no target found.
    if (source.role != target_role) {
        return fail("Cartella " + role_display_name(target_role) +
                    " non trovata nella casella: sincronizzare e riprovare");
    }
    if (target_role == FolderRole::trash) return expunge_checked(store, session, source, messages);
    return {};
}

std::string role_display_name(FolderRole role) {
    switch (role) {
        case FolderRole::inbox: return "In arrivo";
        case FolderRole::sent: return "Inviata";
        case FolderRole::drafts: return "Bozze";
        case FolderRole::archive: return "Archivio";
        case FolderRole::trash: return "Cestino";
        case FolderRole::junk: return "Spam";
        case FolderRole::other: return "Cartella";
    }
    // Covers a value outside the enumerators. With no default case, compilers can warn when a new
    // role is left out of the switch.
    return "Cartella";
}

}  // namespace quillery
