// Commands that change mail data for the views: syncing, flags, labels,
// tasks, agent drafts and saved filters.
#include "app/job_bodies.h"
#include "app/mail_app.h"
#include "app/new_mail_announcement.h"
#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/mailbox_commands.h"
#include "reader/reader_state.h"

#include <algorithm>

namespace quillery {

// Lets one sync run at a time: sync_running is set here on the UI thread and cleared in
// finish_sync, and a call in between does nothing. It uses spawn_work rather than run_job, so it
// does not wait behind the job queue.
void MailApp::sync_now() {
    if (sync_running || accounts.empty()) return;
    if (is_demo) {
        last_sync = utc_now();
        reload_data();
        show_toast(tr("Demo offline: archivio locale aggiornato, nessuna connessione ai server."), ToastKind::Info);
        return;
    }
    sync_running = true;
    // The worker gets its own store handle and a share of the transport, because it may outlive
    // this view; spawn_work then drops the result and finish_sync is not called.
    MailArchive store_ref = store;
    std::shared_ptr<MailTransport> transport_ref = transport;
    spawn_work<Result<SyncJobResult>>(
        [store_ref, transport_ref] { return sync_job(store_ref, *transport_ref); },
        [](MailApp& app, Result<SyncJobResult> result) { app.finish_sync(std::move(result)); });
    notify();
}

void MailApp::finish_sync(Result<SyncJobResult> result) {
    sync_running = false;
    last_sync = utc_now();
    forget_sync_period_requests(this->reader);
    std::vector<MailMessage> arrived;
    if (result) {
        // The list is replaced, not appended to: a sync without errors clears the earlier ones,
        // and one that fails as a whole leaves just its own error.
        sync_errors = std::move(result->summary.errors);
        arrived = std::move(result->new_messages);
    } else {
        sync_errors = {result.error().full()};
    }
    if (!arrived.empty()) {
        announce_new_mail(*this, std::move(arrived));
        if (preferences.labels_auto_catalogue) catalogue_labels(true);
    }
    reload_data();
    notify();
}

// Cleans the ids first, keeping their order: with b hidden, {a, b, a, c} becomes {a, c}, and if
// nothing is left the call ends. The demo writes straight to the store and reloads; otherwise the
// change is handed to a job, whose completion only has a failure to report.
void MailApp::set_message_flag(std::vector<std::string> requested, FlagColumn kind, bool value) {
    std::vector<std::string> ids;
    for (std::string& id : requested)
        if (!hidden_ids.contains(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    if (ids.empty()) return;
    if (is_demo) {
        if (auto written = store.set_flag_on_messages(kind, value, ids); !written)
            show_toast(tr_error(written.error()), ToastKind::Error);
        recount_folders(store, folder_ids_of(store, ids));
        reload_data();
        return;
    }
    set_listed_messages_flag(mailbox, ids, kind, value);
    // The job captures its values by copy: if another job is running, this one waits in job_queue
    // after this call has returned.
    run_job<Result<void>>(
        tr("Aggiornamento sul server…"),
        [ids, kind, value](const MailArchive& s, MailTransport& t) { return flags_job(s, t, ids, kind, value); },
        [](MailApp& app, Result<void> result) {
            if (!result)
                app.show_toast(tr("Il server non ha confermato la modifica") + ": " + tr_error(result.error()),
                               ToastKind::Error);
        });
    notify();
}

// A mixed selection is marked (read, flagged); only an entirely marked one is unmarked.
void MailApp::toggle_flag_selection() {
    std::vector<std::string> ids;
    bool any_unflagged = false;
    // Ids the list model does not hold are left out and have no say in the new value. With one
    // unflagged message among three, any_unflagged is true and all three get flagged; with none,
    // it is false and the flag is taken off.
    for (const std::string& id : selected_message_ids(*this, mailbox)) {
        const MailMessage* message = mailbox.list_model->find(id);
        if (!message) continue;
        ids.push_back(id);
        any_unflagged |= !message->isFlagged;
    }
    if (!ids.empty()) set_message_flag(ids, FlagColumn::flagged, any_unflagged);
}

void MailApp::toggle_read_selection() {
    std::vector<std::string> ids;
    bool any_unread = false;
    // The value passed on is the new seen state: one unread message among the selected marks them
    // all read.
    for (const std::string& id : selected_message_ids(*this, mailbox)) {
        const MailMessage* message = mailbox.list_model->find(id);
        if (!message) continue;
        ids.push_back(id);
        any_unread |= !message->isSeen;
    }
    if (!ids.empty()) set_message_flag(ids, FlagColumn::seen, any_unread);
}

void MailApp::set_message_label(std::vector<MailMessage> messages, const std::string& label_id, bool add,
                                std::optional<std::string> label_name) {
    mailbox.message_menu.reset();
    if (messages.empty()) {
        notify();
        return;
    }
    const auto count = static_cast<std::int64_t>(messages.size());
    auto written = store.set_label_on_messages(messages, label_id, add, LabelSource::user);
    if (!written) {
        show_toast(tr("Etichetta non aggiornata") + ": " + tr_error(written.error()), ToastKind::Error);
    } else if (count > 1) {
        std::string name = label_name.value_or("");
        for (const MailLabel& label : labels)
            if (!label_name && label.id == label_id) name = label.name;
        show_toast(tr_args(add ? "«%@» aggiunta a %lld messaggi" : "«%@» tolta da %lld messaggi", {name, count}),
                   ToastKind::Info);
    }
    // Runs after a failed write too, so the views show what the store really holds.
    reload_data();
}

void MailApp::set_task_status(const std::string& task_id, TaskStatus status) {
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem& t) { return t.id == task_id; });
    // Setting the status a task already has must stop here: it would give a finished task a new
    // completion time.
    if (it == tasks.end() || it->status == status) return;
    // Works on a copy because save_task replaces the whole tasks vector, which leaves the iterator
    // dangling.
    TaskItem copy = *it;
    copy.status = status;
    copy.updatedAt = utc_now();
    copy.completedAt = status == TaskStatus::done ? std::optional<UtcTime>(copy.updatedAt) : std::nullopt;
    save_task(std::move(copy));
}

// The list is read back whether or not the write worked, so a refused edit does not stay in it. As
// this replaces tasks without reload_data, data_revision is raised here to mark the change. The
// return value speaks of the write alone, not of the read.
bool MailApp::save_task(TaskItem task) {
    auto written = store.upsert_task(task);
    if (!written) show_toast(tr_error(written.error()), ToastKind::Error);
    auto loaded = store.load_tasks(true);
    tasks = loaded ? std::move(*loaded) : std::vector<TaskItem>();
    ++data_revision;
    notify();
    return written.has_value();
}

bool MailApp::set_agent_draft_status(const AgentDraft& draft, DraftStatus status) {
    AgentDraft copy = draft;
    copy.status = status;
    auto written = store.upsert_agent_draft(copy);
    if (!written) show_toast(tr_error(written.error()), ToastKind::Error);
    reload_data();
    return written.has_value();
}

void MailApp::discard_agent_draft(const AgentDraft& draft) {
    // After a failed write the error toast stays: the draft was not deleted.
    if (set_agent_draft_status(draft, DraftStatus::discarded)) show_toast(tr("Bozza eliminata"), ToastKind::Info);
}

void MailApp::open_agent_draft(const AgentDraft& draft) {
    ComposerRequest request;
    request.kind = ComposerKind::Draft;
    request.draft_id = draft.id;
    // The composer opens before the status is written, so a failed write does not keep the draft
    // from being opened. A draft that is not pending keeps its status.
    open_composer_window(request);
    if (draft.status == DraftStatus::pending) set_agent_draft_status(draft, DraftStatus::opened);
}

void MailApp::add_saved_filter(SavedFilter filter) {
    if (saved_filters_unreadable) {
        show_toast(tr("I filtri salvati non si leggono: non li sovrascrivo."), ToastKind::Error);
        return;
    }
    // The change is made on a copy and stored first; saved_filters takes it over only once the
    // store has accepted it, so a failed save leaves the list as it was.
    std::vector<SavedFilter> updated = saved_filters;
    updated.push_back(filter);
    if (auto saved = store.save_saved_filters(updated); !saved) {
        show_filter_save_failure(*this, saved.error());
        return;
    }
    saved_filters = std::move(updated);
    navigate(Section::with_id(Section::Kind::Filter, filter.id));
    open_new_filter_editor(mailbox, *this);
}

void MailApp::delete_saved_filter(const std::string& filter_id) {
    if (saved_filters_unreadable) {
        show_toast(tr("I filtri salvati non si leggono: non li sovrascrivo."), ToastKind::Error);
        return;
    }
    std::vector<SavedFilter> updated = saved_filters;
    std::erase_if(updated, [&](const SavedFilter& f) { return f.id == filter_id; });
    if (auto saved = store.save_saved_filters(updated); !saved) {
        show_filter_save_failure(*this, saved.error());
        return;
    }
    saved_filters = std::move(updated);
    // Otherwise the section on show would name a filter that is gone; any other section stays
    // open.
    if (section.kind == Section::Kind::Filter && section.id == filter_id) navigate(Section::inbox());
    show_toast(tr("Filtro eliminato"), ToastKind::Info);
    reload_data();
}

void MailApp::add_new_saved_filter() {
    SavedFilter filter;
    filter.id = new_uuid();
    filter.name = tr("Nuovo filtro");
    add_saved_filter(std::move(filter));
}

}  // namespace quillery
