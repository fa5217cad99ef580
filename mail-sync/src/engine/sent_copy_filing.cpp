/*
 * Finishes a send on the IMAP side, over a session the caller has already logged in. A mail's copy
 * is turned into a record for the store; the filing pass reads such records back, hands them one
 * by one to the single-copy filing, and drops those that succeed. Filing looks for the Message-ID
 * before it appends, which keeps a repeated attempt from adding a second copy. Marking the
 * original is a separate path: store checks, folder, flag, then the store again.
 */
#include "engine/sent_copy_filing.h"

#include <algorithm>
#include <chrono>

#include "engine/operation_frame.h"
#include "imap/imap_messages.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

bool same_stored_message(const MailMessage& stored, const MailMessage& given) {
    using std::chrono::floor;
    using std::chrono::milliseconds;
    // Looser than ensure_message_unchanged: subject and sender are not compared. Dates match to
    // the millisecond.
    return stored.uid == given.uid && stored.messageId == given.messageId &&
           floor<milliseconds>(stored.date) == floor<milliseconds>(given.date);
}

Result<Folder> original_folder(const MailArchive& store, const Account& account, const MailMessage& original) {
    auto folders = store.load_folders(account.id);
    if (!folders) return fail(folders.error());
    for (Folder& folder : *folders) {
        if (folder.id == original.folderId) return std::move(folder);
    }
    return fail("Cartella originale non trovata");
}

}  // namespace

Result<SentCopy> file_sent_copy(imap::ImapSession& session, const Account& account, const Folder& sent_folder,
                                std::string_view message_id, std::string_view bytes) {
    if (sent_folder.accountId != account.id || sent_folder.role != FolderRole::sent) {
        return fail("Cartella Inviata non appartenente all'account mittente");
    }
    auto present = imap::folder_has_message_id(session, sent_folder.path, message_id);
    if (!present) return fail(present.error());
    // Also covers a copy appended earlier whose record could not be dropped from the store: the
    // next try ends here and the record can go.
    if (*present) return SentCopy::already_present;
    if (auto appended = imap::append_to_folder(session, sent_folder.path, bytes); !appended) {
        return fail(appended.error());
    }
    return SentCopy::appended;
}

PendingSentCopy copy_to_keep(const OutgoingMail& mail, const BuiltMessage& built, std::string message_id,
                             UtcTime sent_at) {
    std::string recipients;
    // Bcc recipients are listed too. One To and two Cc addresses become "a, b, c", with no
    // separator before the first.
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc}) {
        for (const MailAddress& address : *list) recipients += (recipients.empty() ? "" : ", ") + format_mail_address(address);
    }
    return {mail.account_id, std::move(message_id), mail.subject, std::move(recipients), sent_at, std::nullopt,
            built.bytes};
}

// The pointer refers into the caller's vector, so it holds while that vector lives unchanged; null
// means no folder has the role.
const Folder* sent_folder_of(const std::vector<Folder>& folders) {
    auto sent = std::find_if(folders.begin(), folders.end(), [](const Folder& f) { return f.role == FolderRole::sent; });
    return sent == folders.end() ? nullptr : &*sent;
}

std::size_t file_kept_copies(imap::ImapSession& session, const MailArchive& store, const Account& account,
                             const Folder& sent_folder, const EngineTimings& timings, std::string_view except) {
    auto kept = store.pending_sent_copies_of(account.id);
    // A failed read gives the same 0 as an empty list; the caller is not told the difference.
    if (!kept) return 0;
    std::size_t filed_count = 0;
    for (const PendingSentCopy& copy : *kept) {
        if (copy.messageId == except) continue;
        net::Deadline ends = timings.transfer_ends(copy.message.size(), 1);
        // The earlier end wins: with 60 s for the transfer and 40 s left for the session, this
        // copy gets 40 s. The limit is scoped to one pass of the loop.
        if (auto outer = session.deadline()) ends = std::min(ends, *outer);
        imap::ScopedDeadline limit(session, ends);
        auto filed = file_sent_copy(session, account, sent_folder, copy.messageId, copy.message);
        if (!filed) {
            (void)store.note_sent_copy_failure(account.id, copy.messageId, filed.error().full());
            break;
        }
        // Counted before the drop, as the copy is in the folder by now. If the drop fails the pass
        // stops, yet the count includes this copy.
        ++filed_count;
        if (!store.drop_sent_copy(account.id, copy.messageId)) break;
    }
    return filed_count;
}

Result<void> mark_original_answered(imap::ImapSession& session, const MailArchive& store, const Account& account,
                                    const OutgoingMail& mail, const MailMessage& original) {
    // Both ids must be present and equal; a mail that is not a reply is refused before the store
    // or the server is asked.
    if (original.accountId != account.id || !mail.in_reply_to || !original.messageId ||
        *mail.in_reply_to != *original.messageId) {
        return fail("Il messaggio originale non corrisponde alla risposta");
    }
    auto stored = store.message_by_id(original.id);
    if (!stored) return fail(stored.error());
    if (!*stored) return fail("Messaggio originale non più presente nell'archivio");
    if (!same_stored_message(**stored, original)) {
        return fail("Messaggio originale cambiato: sincronizzare prima di aggiornare Answered");
    }
    auto folder = original_folder(store, account, original);
    if (!folder) return fail(folder.error());
    // Opened for writing, since IMAP does not let flags be changed in a folder opened read-only.
    // UIDVALIDITY is checked here as well, before the UID is used.
    if (auto opened = open_stored_folder(session, *folder, false); !opened) return fail(opened.error());

    auto uid = imap::message_uid(original);
    if (!uid) return fail(uid.error());
    if (auto set = imap::store_flag_on_uids(session, {*uid}, imap::MessageFlag::answered, true); !set) {
        return fail(set.error());
    }
    // Read back instead of assumed, so the store takes the flags the server reports. If this read
    // fails, the flag is already set on the server while the store keeps its old state.
    auto flags = imap::fetch_flags(session, {*uid});
    if (!flags) return fail(flags.error());
    return store.apply_server_flags(folder->id, *flags);
}

}  // namespace quillery
