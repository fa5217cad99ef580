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

// Files this send's copy; the error when it was not confirmed.
std::optional<Error> file_copy(imap::ImapSession& session, const Folder* sent, const Account& account,
                               const BuiltMessage& built, const std::string& message_id, SendOutcome& outcome) {
    if (sent == nullptr) {
        outcome.warnings.emplace_back(
            "Email inviata; cartella Inviata non individuata, copia non salvata. Non reinviare il messaggio.");
        outcome.sent_copy = SentCopy::no_sent_folder;
        return std::nullopt;
    }
    outcome.sent_folder = sent->path;
    auto filed = file_sent_copy(session, account, *sent, message_id, built.bytes);
    if (filed) {
        outcome.sent_copy = *filed;
        return std::nullopt;
    }
    outcome.warnings.push_back(warning("Email inviata; copia in Inviata non confermata: ", filed.error()) +
                               std::string(kDoNotResend));
    outcome.sent_copy = SentCopy::unconfirmed;
    return filed.error();
}

// The \Answered update on the original; a failure is a warning.
void mark_answered(imap::ImapSession& session, const MailArchive& store, const Account& account,
                   const OutgoingMail& mail, const MailMessage& original, SendOutcome& outcome) {
    if (auto marked = mark_original_answered(session, store, account, mail, original); !marked) {
        outcome.warnings.push_back(
            warning("Email inviata; flag Risposto del messaggio originale non aggiornato: ", marked.error()));
        outcome.answered = AnsweredUpdate::failed;
    } else {
        outcome.answered = AnsweredUpdate::updated;
    }
}

// The copy is kept from the acceptance on, so that neither a network fault
// nor the program's end loses it; it stays kept until it is filed, unless
// the server's own folder list holds no Sent folder to take it.
class KeptCopy {
public:
    KeptCopy(const MailArchive& store, PendingSentCopy copy)
        : store_(store), copy_(std::move(copy)), kept_(store.keep_sent_copy(copy_).has_value()) {}

    // Whether the copy stays kept after this send's filing.
    bool settle(const SendOutcome& outcome, bool server_listed, const std::optional<Error>& failure) {
        if (!kept_) return false;
        const bool filed = outcome.sent_copy == SentCopy::appended || outcome.sent_copy == SentCopy::already_present;
        if (filed || (outcome.sent_copy == SentCopy::no_sent_folder && server_listed)) {
            kept_ = !store_.drop_sent_copy(copy_.accountId, copy_.messageId);
        } else if (failure) {
            (void)store_.note_sent_copy_failure(copy_.accountId, copy_.messageId, failure->full());
        }
        return kept_;
    }

private:
    const MailArchive& store_;
    PendingSentCopy copy_;
    bool kept_;
};

// SMTP, then the IMAP filing, all by the send's deadline. Once the SMTP
// server accepted the mail this never fails: a failure would make the caller
// send the mail a second time.
Result<SendOutcome> send_and_file(const BuiltMessage& built, const Account& account, std::string_view password,
                                  const MailArchive& store, const OutgoingMail& mail,
                                  const std::optional<MailMessage>& answered, const EngineTimings& timings) {
    auto header = mime::first_header_value(built.bytes, "Message-ID");
    if (!header || !*header) return fail("Message-ID di invio mancante");
    const std::string message_id(mime::trim_blanks(**header));

    const net::Deadline deadline = timings.transfer_ends(built.bytes.size(), 2);
    if (auto sent = smtp::send_message(account, password, built, {deadline, timings.quit_wait}); !sent)
        return fail(sent.error());
    SendOutcome outcome;
    outcome.sent_at = utc_now();
    outcome.message_id = message_id;
    if (mail.on_accepted) mail.on_accepted();
    KeptCopy copy(store, copy_to_keep(mail, built, message_id, outcome.sent_at));

    auto session = imap::connect_imap(account, password, deadline);
    if (!session) {
        outcome.warnings.push_back(
            warning("Email accettata dal server SMTP; copia in Inviata non confermata: ", session.error()) +
            std::string(kDoNotResend));
        outcome.sent_copy = SentCopy::unconfirmed;  // and no \Answered attempt
        outcome.sent_copy_kept = copy.settle(outcome, false, session.error());
        return outcome;
    }
    auto folders = refresh_folders(**session, store, account, outcome);
    const Folder* sent = folders ? sent_folder_of(*folders) : nullptr;
    auto failure = file_copy(**session, sent, account, built, message_id, outcome);
    outcome.sent_copy_kept = copy.settle(outcome, folders.has_value(), failure);
    if (answered) mark_answered(**session, store, account, mail, *answered, outcome);
    // Copies kept by earlier sends follow, on a connection that works.
    if (sent != nullptr && !failure) (void)file_kept_copies(**session, store, account, *sent, timings, message_id);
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
    return send_and_file(*built, *account, password->view(), store, mail, answered, timings_);
}

}  // namespace quillery
