#include <optional>
#include <string>

#include "engine/operation_frame.h"
#include "engine/sent_copy_filing.h"
#include "engine/sync_engine.h"
#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "mime/header_block.h"
#include "smtp/smtp_client.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

constexpr std::string_view kDoNotResend = ". Non reinviare il messaggio.";

std::string warning(std::string_view text, const Error& error) { return std::string(text) + error.full(); }

// The folder list after an accepted send; a failure is a warning and leaves
// no list, a failure to save it is a warning and keeps it.
std::optional<std::vector<Folder>> refresh_folders(imap::ImapSession& session, const MailArchive& store,
                                                   const Account& account, SendOutcome& outcome) {
    auto folders = imap::list_folders(session, account.id);
    if (!folders) {
        outcome.warnings.push_back(warning("Email inviata; elenco cartelle del server non disponibile: ",
                                           folders.error()));
        return std::nullopt;
    }
    if (auto saved = store.upsert_folders(*folders); !saved) {
        outcome.warnings.push_back(warning("Email inviata; aggiornamento cartelle locali non riuscito: ",
                                           saved.error()));
    }
    return std::move(*folders);
}

void file_copy(imap::ImapSession& session, const std::optional<std::vector<Folder>>& folders,
               const Account& account, const BuiltMessage& built, const std::string& message_id,
               SendOutcome& outcome) {
    const Folder* sent = nullptr;
    if (folders) {
        for (const Folder& folder : *folders) {
            if (folder.role == FolderRole::sent) {
                sent = &folder;
                break;
            }
        }
    }
    if (sent == nullptr) {
        outcome.warnings.emplace_back(
            "Email inviata; cartella Inviata non individuata, copia non salvata. Non reinviare il messaggio.");
        outcome.sent_copy = SentCopy::no_sent_folder;
        return;
    }
    outcome.sent_folder = sent->path;
    auto filed = file_sent_copy(session, account, *sent, message_id, built.bytes);
    if (filed) {
        outcome.sent_copy = *filed;
        return;
    }
    outcome.warnings.push_back(warning("Email inviata; copia in Inviata non confermata: ", filed.error()) +
                               std::string(kDoNotResend));
    outcome.sent_copy = SentCopy::unconfirmed;
}

// SMTP, then the IMAP filing. Once the SMTP server accepted the mail this
// never fails: a failure would make the caller send the mail a second time.
Result<SendOutcome> send_and_file(const BuiltMessage& built, const Account& account, std::string_view password,
                                  const MailArchive& store, const OutgoingMail& mail,
                                  const std::optional<MailMessage>& answered) {
    auto header = mime::first_header_value(built.bytes, "Message-ID");
    if (!header || !*header) return fail("Message-ID di invio mancante");
    const std::string message_id(mime::trim_blanks(**header));

    if (auto sent = smtp::send_message(account, password, built); !sent) return fail(sent.error());
    if (mail.on_accepted) mail.on_accepted();
    SendOutcome outcome;
    outcome.sent_at = utc_now();
    outcome.message_id = message_id;

    auto session = imap::connect_imap(account, password);
    if (!session) {
        outcome.warnings.push_back(
            warning("Email accettata dal server SMTP; copia in Inviata non confermata: ", session.error()) +
            std::string(kDoNotResend));
        outcome.sent_copy = SentCopy::unconfirmed;  // and no \Answered attempt
        return outcome;
    }
    auto folders = refresh_folders(**session, store, account, outcome);
    file_copy(**session, folders, account, built, message_id, outcome);

    if (!answered) return outcome;  // answered stays not_applicable
    if (auto marked = mark_original_answered(**session, store, account, mail, *answered); !marked) {
        outcome.warnings.push_back(
            warning("Email inviata; flag Risposto del messaggio originale non aggiornato: ", marked.error()));
        outcome.answered = AnsweredUpdate::failed;
    } else {
        outcome.answered = AnsweredUpdate::updated;
    }
    return outcome;
}

}  // namespace

Result<SendOutcome> SyncEngine::send_mail(const MailArchive& store, const OutgoingMail& mail,
                                          const std::optional<MailMessage>& answered) {
    auto held = account_lock_table_.lock_account(mail.account_id);
    if (!held) return fail(held.error());
    auto account = stored_account(store, mail.account_id, kSendingAccountNotFound);
    if (!account) return fail(account.error());
    auto built = build_message(*account, mail);
    if (!built) return fail(built.error());
    auto password = account_password(account->id);
    if (!password) return fail(password.error());
    return send_and_file(*built, *account, password->view(), store, mail, answered);
}

}  // namespace quillery
