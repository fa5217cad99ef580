/*
 * Starts, follows, cancels and removes the model's download, keeping LocalModelState in step. The
 * slow work runs on threads opened through the options; each sends its results down a channel, and
 * a task on the shell applies them to the state and redraws. The cancel flag held in the state has
 * two uses: raised, it asks the worker to stop, and by its identity it tells which download an
 * event belongs to. Clicks enter through request_model_download, which clears an old failure
 * before download_model checks whether a start is allowed.
 */
#include "ai_model/model_install.h"

#include "ai_model/model_install_options.h"
#include "shell/channel_task.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "reader/reader_state.h"

#include <utility>

namespace quillery {

namespace {

// Refuses a start while a download, a check or a model start is under way, or once the model is
// installed, so a second click cannot open a second run.
bool may_start_download(const ModelInstallStatus& status) {
    return std::holds_alternative<install_status::NotInstalled>(status) ||
           std::holds_alternative<install_status::Failed>(status);
}

// Ends a download in one of three ways: no failure means installed, a failure with text is shown
// as an error, and a failure with empty text is not an error to show. The last reads the status
// afresh and drops the waiting requests; the other two keep them, so a retry can still serve them.
void apply_finished(ModelInstallOptions& options, LocalModelState& model, const std::optional<std::string>& failure) {
    model.download_cancel.reset();
    if (!failure) {
        model.install_status = install_status::Installed{};
        // Called after the flag is cleared and the status set, so a callback that looks at the
        // model finds it installed. The callback is optional.
        if (options.on_installed) options.on_installed();
    } else if (!failure->empty()) {
        model.install_status = install_status::Failed{*failure};
    } else {
        model.install_status = refresh_install_status(model);
        model.pending_summary.reset();
        model.pending_todo.reset();
    }
}

}  // namespace

void download_model(ModelInstallOptions& options, Shell& shell, bool replace_installed) {
    LocalModelState& model = shell.local_model_state();
    if (model.demo) {
        shell.show_toast(tr("Il download del modello è disponibile fuori dalla demo."), ToastKind::Error);
        return;
    }
    if (!may_start_download(model.install_status) || !model.models_folder) return;
    const CancelFlag cancel = new_cancel_flag();
    // Stored before the thread starts, because apply_download_event discards events whose flag is
    // not the one held here.
    model.download_cancel = cancel;
    // Begins from the bytes already on disk, so a resumed download does not show an empty bar
    // first: 600 MB kept of 2.4 GB opens at 25%. An unknown size counts as 0.
    model.install_status = install_status::Downloading{
        partial_download_size(*model.spec, *model.models_folder).value_or(0), model.spec->size_bytes};
    shell.redraw();
    auto [sender, receiver] = make_channel<ModelDownloadEvent>();
    ModelDownloadJob job{*model.models_folder, model.spec, cancel, std::move(sender), options.http,
                         replace_installed};
    auto started = options.start_thread(
        kDownloadThreadName, [job = std::move(job)]() mutable { run_model_download(std::move(job)); });
    // No worker means no Finished event will ever arrive, so the flag and the status are put right
    // here; Failed lets the user try again.
    if (!started) {
        model.download_cancel.reset();
        model.install_status = install_status::Failed{"Impossibile avviare il download: " + started.error().full()};
        shell.redraw();
        return;
    }
    // The task applies events only while the shell, which holds the options, lives.
    start_channel_task<ModelDownloadEvent>(
        shell, std::move(receiver),
        [cancel, options = &options](Shell& self, ModelDownloadEvent event) {
            // The event travels with the flag of its own download, not with whichever flag the
            // state holds when it arrives.
            apply_download_event(*options, self, event, cancel);
        },
        [](const ModelDownloadEvent& event) { return std::holds_alternative<download_event::Finished>(event); });
}

// Applies one event from a worker; after Finished the flag is gone, so a later event of the same
// run would be ignored.
void apply_download_event(ModelInstallOptions& options, Shell& shell, const ModelDownloadEvent& event,
                          const CancelFlag& cancel) {
    LocalModelState& model = shell.local_model_state();
    // Drops events of a download that was deleted or replaced. If a model is deleted and
    // downloaded again, late events of the first run carry the old flag and cannot overwrite the
    // new progress.
    if (!model.download_cancel || model.download_cancel != cancel) return;
    if (const auto* progress = std::get_if<download_event::Progress>(&event)) {
        // Progress that carries no byte counts is taken as the check of the file.
        if (const auto* bytes = std::get_if<download_progress::Bytes>(&progress->progress))
            model.install_status = install_status::Downloading{bytes->downloaded, bytes->total};
        else
            model.install_status = install_status::Verifying{};
    } else {
        apply_finished(options, model, std::get<download_event::Finished>(event).failure);
    }
    shell.redraw();
}

void delete_model(ModelInstallOptions& options, Shell& shell, ReaderPaneState& reader) {
    LocalModelState& model = shell.local_model_state();
    if (model.demo) {
        shell.show_toast(tr("La rimozione del modello è disponibile fuori dalla demo."), ToastKind::Error);
        return;
    }
    // Takes the flag out of the state and raises it in one step: the worker is asked to stop, and
    // whatever it still sends no longer matches in apply_download_event. There is no flag when
    // nothing is running.
    if (const CancelFlag running = std::exchange(model.download_cancel, nullptr)) running->store(true);
    drop_summary(reader);
    if (!model.models_folder) return;
    auto [sender, receiver] = make_channel<Result<void>>();
    ModelDeleteJob job{*model.models_folder, model.spec, std::move(sender)};
    auto started = options.start_thread(
        kDeleteThreadName, [job = std::move(job)]() mutable { run_model_delete(std::move(job)); });
    if (!started) {
        shell.show_toast(tr("Impossibile eliminare il modello") + ": " + tr_error(started.error()), ToastKind::Error);
        return;
    }
    // A removal sends a single result, so the first one ends the task.
    start_channel_task<Result<void>>(
        shell, std::move(receiver), [](Shell& self, Result<void> result) { apply_delete_result(self, result); },
        [](const Result<void>&) { return true; });
    shell.redraw();
}

// Removing a model that was not yet whole (a partial, running or failed
// download) is confirmed at once; an installed model is seen to go when its
// card changes. A removal that fails says so in its own toast. The status is
// read before the removal starts: a removal done at once has changed it.
void on_model_delete_clicked(ModelInstallOptions& options, Shell& shell, ReaderPaneState& reader) {
    const LocalModelState& model = shell.local_model_state();
    // A model that is starting counts as installed, so its removal gets no immediate toast.
    const bool installed = std::holds_alternative<install_status::Installed>(model.install_status) ||
                           std::holds_alternative<install_status::Starting>(model.install_status);
    delete_model(options, shell, reader);
    // The demo removes nothing: its refusal stays on screen.
    if (!model.demo && !installed) shell.show_toast(tr("Modello eliminato"), ToastKind::Info);
}

// The status is worked out again after a failure too, so a removal that did not succeed is not
// shown as done.
void apply_delete_result(Shell& shell, const Result<void>& result) {
    if (!result)
        shell.show_toast(tr("Impossibile eliminare il modello") + ": " + tr_error(result.error()), ToastKind::Error);
    LocalModelState& model = shell.local_model_state();
    model.install_status = refresh_install_status(model);
    shell.redraw();
}

void request_model_download(ModelInstallOptions& options, Shell& shell) {
    LocalModelState& model = shell.local_model_state();
    const auto* failed = std::get_if<install_status::Failed>(&model.install_status);
    // Read before the status is replaced: the assignment below destroys the Failed value this
    // pointer refers to. Passed on, it tells the download to replace the installed file.
    const bool damaged = failed && failed->damaged_file;
    if (failed) model.install_status = install_status::NotInstalled{0};
    download_model(options, shell, damaged);
    // download_model can return early without drawing, and the cleared failure must still
    // disappear from view.
    shell.redraw();
}

// Raises the flag but leaves it in the state, so the worker's Finished event still matches and
// apply_finished settles the status. Clearing it here would make that event be ignored and leave
// the sheet showing a download.
void cancel_model_download(Shell& shell) {
    LocalModelState& model = shell.local_model_state();
    if (model.download_cancel) model.download_cancel->store(true);
    model.pending_summary.reset();
    model.pending_todo.reset();
    shell.redraw();
}

}  // namespace quillery
