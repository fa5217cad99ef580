// Commands on stored mail: moves, the trash and its confirmation, stepping
// the selection, label cataloguing, and carrying out a confirmed dialog.
#include "app/job_bodies.h"
#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "reader/reader_state.h"

#include <algorithm>

namespace quillery {

namespace {

// Keeps the first occurrence of each id that no move or delete is handling.
std::vector<std::string> fresh_ids(const std::vector<std::string>& ids, const std::unordered_set<std::string>& hidden) {
    // Order is kept, so later steps see the ids as the user chose them. With ids {a, b, a} and b
    // already hidden the result is {a}; an empty result tells the callers there is nothing to do.
    std::vector<std::string> out;
    for (const std::string& id : ids)
        if (!hidden.contains(id) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
}

// Roles without a text of their own fall to the plain "Spostati" wording, so a move to any other
// folder still gets a toast.
std::string moved_toast(FolderRole role, std::uint64_t count) {
    const auto n = static_cast<std::int64_t>(count);
    switch (role) {
        case FolderRole::archive: return tr_args("Archiviati: %lld", {n});
        case FolderRole::trash: return tr_args("Spostati nel Cestino: %lld", {n});
        case FolderRole::junk: return tr_args("Spostati in Spam: %lld", {n});
        default: return tr_args("Spostati: %lld", {n});
    }
}

void close_reader_for(MailApp& app, const std::vector<std::string>& ids) {
    forget_pane_messages(app.reader, ids);
}

// The list is filtered with the whole hidden set, not just these ids, so messages that another
// running job is still handling stay out of it too.
void hide_messages(MailApp& app, const std::vector<std::string>& ids) {
    app.hidden_ids.insert(ids.begin(), ids.end());
    remove_messages_from_list(app.mailbox, app.hidden_ids);
}

// Only lifts the marks; it puts no row back into the list itself.
void unhide_messages(MailApp& app, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) app.hidden_ids.erase(id);
}

// Demo mode: refile each message in its account's folder of the role, or drop it.
void move_in_store(MailApp& app, const std::vector<std::string>& ids, FolderRole role) {
    // The source folders are collected before the loop, because the moves below change the ids and
    // the old ones would no longer lead to their folders.
    std::set<std::string> touched = folder_ids_of(app.store, ids);
    for (const std::string& id : ids) {
        auto message = app.store.message_by_id(id);
        if (!message || !*message) continue;
        MailMessage copy = **message;
        auto folder = app.store.folder_for_role(copy.accountId, role);
        // An account without a folder of this role has nowhere to refile the message, so it is
        // deleted. Its source folder is already in touched and is still recounted.
        if (!folder || !*folder) {
            (void)app.store.delete_messages({id});
            continue;
        }
        copy.folderId = (*folder)->id;
        copy.folderRole = role;
        // The id is built from folder and uid, so it has to change with the folder: uid 17 in
        // folder "F2" becomes "F2|17". The store gets the old id together with the new copy.
        copy.id = copy.folderId + "|" + std::to_string(copy.uid);
        touched.insert(copy.folderId);
        (void)app.store.move_messages({id}, {copy});
    }
    // Source and destination folders are both recounted, since a move changes the numbers of each.
    recount_folders(app.store, touched);
}

}  // namespace

// Selection, reader and list let go of the messages at once, and the transport works afterwards in
// a job. Because the ids are hidden before the job starts, a second command on the same messages
// is filtered out by fresh_ids and returns without a toast. Demo mode changes the store directly
// and hides nothing.
void MailApp::move_messages(const std::vector<std::string>& requested, FolderRole role) {
    const std::vector<std::string> ids = fresh_ids(requested, hidden_ids);
    if (ids.empty()) return;
    forget_selected_messages(mailbox, ids);
    close_reader_for(*this, ids);
    if (is_demo) {
        move_in_store(*this, ids, role);
        reload_data();
        show_toast(moved_toast(role, ids.size()), ToastKind::Info);
        return;
    }
    hide_messages(*this, ids);
    run_job<Result<void>>(
        tr("Spostamento in corso…"),
        [ids, role](const MailArchive& s, MailTransport& t) { return move_job(s, t, ids, role); },
        [ids, role](MailApp& app, Result<void> result) {
            // Comes before the result is looked at: after a failed move, ids left in hidden_ids
            // would make fresh_ids drop every later command on those messages.
            unhide_messages(app, ids);
            if (result) {
                app.show_toast(moved_toast(role, ids.size()), ToastKind::Info);
            } else {
                app.show_toast(tr("Spostamento non riuscito") + ": " + tr_error(result.error()), ToastKind::Error);
            }
        });
}

// Trashing what is already in the trash means deleting it, so that case only opens the
// confirmation, and perform_confirmation does the work. A mixed request never deletes: with a in
// the trash and b in the inbox, b is moved and a stays.
void MailApp::move_to_trash(const std::vector<std::string>& requested) {
    const std::vector<std::string> ids = fresh_ids(requested, hidden_ids);
    if (ids.empty()) return;
    std::vector<MailMessage> found;
    for (const std::string& id : ids) {
        // The row on show is preferred and the store is asked only for ids the list does not hold.
        // An id found in neither place has no known folder and is left out of found.
        if (const MailMessage* shown = mailbox.list_model->find(id)) {
            found.push_back(*shown);
        } else if (auto message = store.message_by_id(id); message && *message) {
            found.push_back(**message);
        }
    }
    std::vector<std::string> in_trash, elsewhere;
    for (const MailMessage& m : found) (m.folderRole == FolderRole::trash ? in_trash : elsewhere).push_back(m.id);
    // Without the check on found, a request where no message could be looked up would also have an
    // empty elsewhere and would open the deletion dialog.
    if (!found.empty() && elsewhere.empty()) {
        open_sheet(SheetKind::confirmation(ConfirmKind::empty_trash(ids)));
        return;
    }
    // Messages already in a trash folder stay where they are.
    std::vector<std::string> to_move;
    // Built from the requested ids rather than from elsewhere, so that ids which could not be
    // looked up are still handed to the move.
    for (const std::string& id : ids)
        if (std::find(in_trash.begin(), in_trash.end(), id) == in_trash.end()) to_move.push_back(id);
    move_messages(to_move, FolderRole::trash);
}

// Outside the mail lists, stepping works only while a search text is set; otherwise the call
// changes nothing and does not redraw.
void MailApp::move_selection(int step, bool extend) {
    if (!section.is_mail_list() && search_text().empty()) return;
    step_selection(mailbox, step, extend);
    notify();
}

// One run at a time: the flag is set here and cleared when the job reports back. The quiet
// argument silences only the "nothing to catalogue" message; failures and counts above zero are
// shown either way.
void MailApp::catalogue_labels(bool quiet) {
    if (ai_catalogue_running || labels.empty()) return;
    ai_catalogue_running = true;
    // 2,592,000 s is 30 times 86,400 s, so the range reaches back 30 days from the request,
    // however long the job waits to start.
    const UtcTime since = utc_now() - std::chrono::seconds(2'592'000);
    run_job<Result<std::uint64_t>>(
        tr("Catalogazione con l'AI locale…"),
        [since](const MailArchive& s, MailTransport&) { return auto_label_job(s, since); },
        [quiet](MailApp& app, Result<std::uint64_t> result) {
            // Cleared on success and failure alike, or one failed run would block cataloguing for
            // as long as the program runs.
            app.ai_catalogue_running = false;
            if (!result) {
                app.show_toast(tr("Catalogazione non riuscita") + ": " + tr_error(result.error()), ToastKind::Error);
            } else if (*result > 0) {
                app.show_toast(tr_args("Email catalogate: %lld", {static_cast<std::int64_t>(*result)}), ToastKind::Info);
            } else if (!quiet) {
                app.show_toast(tr("Nessuna email da catalogare: assegna qualche etichetta o scrivi una descrizione per "
                                  "aiutare l'AI locale."),
                               ToastKind::Info);
            }
        });
}

// Works on the store directly, without a job, and reloads even after an error so that the window
// shows what the store really holds.
void MailApp::remove_auto_labels() {
    if (auto removed = store.clear_auto_labels()) {
        show_toast(tr_args("Etichette tolte: %lld", {static_cast<std::int64_t>(*removed)}), ToastKind::Info);
    } else {
        show_toast(tr_error(removed.error()), ToastKind::Error);
    }
    reload_data();
}

// The parameter is a copy, so closing the sheet first cannot take away the ids the branches below
// still read. Each branch ends in the common notify, including those that find nothing left to do.
void MailApp::perform_confirmation(ConfirmKind kind) {
    sheet.reset();
    switch (kind.tag) {
        case ConfirmKindTag::RemoveAccount: {
            // The account may have gone while the dialog was open; then only the sheet closes.
            const bool known = std::any_of(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == kind.id; });
            if (!known) break;
            // The window leaves the account's section before the removal starts, so it does not
            // stay on a section whose account is gone.
            if (section.kind == Section::Kind::Account && section.id == kind.id) navigate(Section::home());
            if (is_demo) {
                (void)store.delete_account(kind.id);
                reload_data();
                break;
            }
            const std::string account_id = kind.id;
            run_job<Result<void>>(
                tr("Rimozione casella…"),
                [account_id](const MailArchive& s, MailTransport& t) { return remove_account_job(s, t, account_id); },
                [account_id](MailApp& app, Result<void> result) {
                    if (!result) {
                        app.show_toast(tr("Casella non rimossa") + ": " + tr_error(result.error()), ToastKind::Error);
                        return;
                    }
                    // Reached only after a successful removal, so an account that could not be
                    // removed keeps its inbox watch.
                    stop_inbox_watch(app.inbox_watch, account_id);
                });
            break;
        }
        case ConfirmKindTag::EmptyTrash: {
            // Filtered again because other moves or deletes may have started since the dialog was
            // opened.
            const std::vector<std::string> ids = fresh_ids(kind.message_ids, hidden_ids);
            if (ids.empty()) break;
            forget_selected_messages(mailbox, ids);
            close_reader_for(*this, ids);
            if (is_demo) {
                // Read before the deletion, while the messages can still be looked up by id.
                const std::set<std::string> touched = folder_ids_of(store, ids);
                (void)store.delete_messages(ids);
                recount_folders(store, touched);
                reload_data();
                break;
            }
            hide_messages(*this, ids);
            run_job<Result<void>>(
                tr("Eliminazione in corso…"),
                [ids](const MailArchive& s, MailTransport& t) { return delete_job(s, t, ids); },
                [ids](MailApp& app, Result<void> result) {
                    // Lifted after a failure as well, so that the deletion can be tried again.
                    // Success shows no toast.
                    unhide_messages(app, ids);
                    if (!result)
                        app.show_toast(tr("Eliminazione non riuscita") + ": " + tr_error(result.error()),
                                       ToastKind::Error);
                });
            break;
        }
        case ConfirmKindTag::DeleteTask:
            if (auto deleted = store.delete_task(kind.id); !deleted)
                show_toast(tr_error(deleted.error()), ToastKind::Error);
            reload_data();
            break;
        case ConfirmKindTag::DeleteFilter: delete_saved_filter(kind.id); break;
        case ConfirmKindTag::DeleteLabel:
            // The label's section is left for the inbox before the deletion, and the window stays
            // there even if the store then refuses.
            if (section.kind == Section::Kind::Label && section.id == kind.id) navigate(Section::inbox());
            if (auto deleted = store.delete_label(kind.id); !deleted)
                show_toast(tr_error(deleted.error()), ToastKind::Error);
            reload_data();
            break;
    }
    notify();
}

}  // namespace quillery
