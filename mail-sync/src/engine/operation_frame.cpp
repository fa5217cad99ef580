/*
 * Turns the ids and messages a caller holds into checked, current data before a server is asked to
 * act on them. The store functions re-read the account and folder and compare messages with their
 * stored copies; the login joins the credential lookup with the connection, and the folder is then
 * opened on the session it returned. An absent record becomes an error with its own text, apart
 * from a failed read.
 */
#include "engine/operation_frame.h"

#include <future>

#include "credentials/account_passwords.h"
#include "imap/imap_connect.h"
#include "store/mail_archive.h"

namespace quillery {

Result<Account> stored_account(const MailArchive& store, const std::string& account_id,
                               std::string_view not_found_text) {
    auto account = store.account_by_id(account_id);
    if (!account) return fail(account.error());
    // The read has two layers: a failed result is a store error, while an empty value inside a
    // good result means no such account, told with the caller's text.
    if (!*account) return fail(std::string(not_found_text));
    return std::move(**account);
}

Result<Folder> find_folder(const std::vector<Folder>& folders, const std::string& folder_id) {
    for (const Folder& folder : folders) {
        // Returned by copy, so the result outlives the list; stored_folder relies on this, as its
        // list is a local.
        if (folder.id == folder_id) return folder;
    }
    return fail("Cartella non trovata");
}

Result<Folder> stored_folder(const MailArchive& store, const std::string& account_id,
                             const std::string& folder_id) {
    auto folders = store.load_folders(account_id);
    if (!folders) return fail(folders.error());
    return find_folder(*folders, folder_id);
}

Result<void> ensure_message_unchanged(const MailArchive& store, const MailMessage& message) {
    auto stored = store.message_by_id(message.id);
    if (!stored) return std::unexpected(stored.error());
    if (!*stored) return fail("Email non più presente nell'archivio: aggiornare la selezione");
    const MailMessage& now = **stored;
    using std::chrono::floor;
    using std::chrono::milliseconds;
    // Dates are compared in whole milliseconds: 10.1234 s and 10.1239 s both floor to 10.123 s and
    // match, while 10.1240 s does not. Fields outside this list may differ without failing the
    // check.
    bool same = now.accountId == message.accountId && now.folderId == message.folderId && now.uid == message.uid &&
                now.messageId == message.messageId &&
                floor<milliseconds>(now.date) == floor<milliseconds>(message.date) && now.subject == message.subject &&
                now.fromAddress == message.fromAddress && now.fromName == message.fromName;
    if (!same)
        return fail("Email cambiata dopo la sincronizzazione: aggiornare la selezione prima di eseguire l'azione");
    return {};
}

Result<void> check_messages_in_folder(const MailArchive& store, const Folder& folder,
                                      const std::vector<MailMessage>& messages) {
    for (const MailMessage& message : messages) {
        if (message.accountId != folder.accountId || message.folderId != folder.id) {
            return fail("Il messaggio non appartiene alla cartella selezionata");
        }
        // One store lookup per message, made after the cheaper id comparison above. An empty list
        // passes.
        if (auto unchanged = ensure_message_unchanged(store, message); !unchanged) return unchanged;
    }
    return {};
}

Result<SecretString> account_password(const std::string& account_id) {
    auto password = read_account_password(account_id);
    if (!password) return fail(password.error());
    if (!*password) return fail("Password dell'account non presente nell'archivio credenziali");
    return std::move(**password);
}

Result<std::unique_ptr<imap::ImapSession>> log_in_to_account(const Account& account,
                                                             std::optional<net::Deadline> deadline) {
    // The credential store is asked while the connection and TLS are set up;
    // its failure is told before any connection failure, as when it was asked first.
    // With both policies the lookup runs at get() when no thread can be started.
    auto lookup = std::async(std::launch::async | std::launch::deferred, account_password, account.id);
    auto session = imap::open_imap(account, deadline);
    // Waits for the lookup even when the connection has failed, since a password error takes
    // precedence over a connection error.
    auto password = lookup.get();
    if (!password) return fail(password.error());
    if (!session) return session;
    // On failure the local session is destroyed on return, so a session handed out has logged in.
    if (auto in = (*session)->log_in(account.username, password->view()); !in) return fail(in.error());
    return session;
}

Result<imap::FolderStatus> open_stored_folder(imap::ImapSession& session, const Folder& folder, bool read_only) {
    auto status = imap::open_folder(session, folder.path, read_only);
    if (!status) return status;
    // UIDs identify messages only within one UIDVALIDITY: if the folder was synced at 1700 and the
    // server now reports 1701, UID 42 may name another message, so the folder is refused.
    if (static_cast<std::int64_t>(status->uid_validity) != folder.uidValidity) {
        return fail("UIDVALIDITY cambiata: sincronizzare la cartella prima di eseguire l'azione");
    }
    return status;
}

}  // namespace quillery
