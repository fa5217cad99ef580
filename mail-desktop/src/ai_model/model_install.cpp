#include "ai_model/model_install.h"

#include "shell/channel_task.h"
#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "reader/ai_todo.h"
#include "reader/reader_state.h"
#include "reader/summary.h"

#include <utility>

namespace quillery {

namespace {

bool may_start_download(const ModelInstallStatus& status) {
    return std::holds_alternative<install_status::NotInstalled>(status) ||
           std::holds_alternative<install_status::Failed>(status);
}

const MailMessage* loaded_message(const MailApp& app, const std::string& id) {
    return app.mailbox.list_model ? app.mailbox.list_model->find(id) : nullptr;
}

void apply_finished(MailApp& app, const std::optional<std::string>& failure) {
    LocalModelState& model = app.local_model;
    model.download_cancel.reset();
    if (!failure) {
        model.install_status = install_status::Installed{};
        resume_pending_ai(app);
    } else if (!failure->empty()) {
        model.install_status = install_status::Failed{*failure};
    } else {
        model.install_status = refresh_install_status(model);
        model.pending_summary.reset();
        model.pending_todo.reset();
    }
}

}  // namespace

void download_model(MailApp& app, bool replace_installed) {
    LocalModelState& model = app.local_model;
    if (model.demo) {
        app.show_toast(tr("Il download del modello è disponibile fuori dalla demo."), ToastKind::Error);
        return;
    }
    if (!may_start_download(model.install_status) || !model.models_folder) return;
    const CancelFlag cancel = new_cancel_flag();
    model.download_cancel = cancel;
    model.install_status = install_status::Downloading{
        partial_download_size(*model.spec, *model.models_folder).value_or(0), model.spec->size_bytes};
    app.notify();
    auto [sender, receiver] = make_channel<ModelDownloadEvent>();
    ModelDownloadJob job{*model.models_folder, model.spec, cancel, std::move(sender), app.model_install.http,
                         replace_installed};
    auto started = app.model_install.start_thread(
        kDownloadThreadName, [job = std::move(job)]() mutable { run_model_download(std::move(job)); });
    if (!started) {
        model.download_cancel.reset();
        model.install_status = install_status::Failed{"Impossibile avviare il download: " + started.error().full()};
        app.notify();
        return;
    }
    start_channel_task<ModelDownloadEvent>(
        app, std::move(receiver),
        [cancel](Shell& self, ModelDownloadEvent event) { apply_download_event(static_cast<MailApp&>(self), event, cancel); },
        [](const ModelDownloadEvent& event) { return std::holds_alternative<download_event::Finished>(event); });
}

void apply_download_event(MailApp& app, const ModelDownloadEvent& event, const CancelFlag& cancel) {
    LocalModelState& model = app.local_model;
    if (!model.download_cancel || model.download_cancel != cancel) return;
    if (const auto* progress = std::get_if<download_event::Progress>(&event)) {
        if (const auto* bytes = std::get_if<download_progress::Bytes>(&progress->progress))
            model.install_status = install_status::Downloading{bytes->downloaded, bytes->total};
        else
            model.install_status = install_status::Verifying{};
    } else {
        apply_finished(app, std::get<download_event::Finished>(event).failure);
    }
    app.notify();
}

void resume_pending_ai(MailApp& app) {
    if (app.sheet && app.sheet->kind == SheetKind::Kind::AiSetup) app.close_sheet();
    LocalModelState& model = app.local_model;
    if (auto id = std::exchange(model.pending_summary, std::nullopt); id && app.reader.open_message_id == id) {
        if (const MailMessage* message = loaded_message(app, *id)) start_summary(app, *message);
    }
    if (auto id = std::exchange(model.pending_todo, std::nullopt)) {
        if (const MailMessage* message = loaded_message(app, *id)) create_ai_todo(app, *message);
    }
}

void delete_model(MailApp& app) {
    LocalModelState& model = app.local_model;
    if (model.demo) {
        app.show_toast(tr("La rimozione del modello è disponibile fuori dalla demo."), ToastKind::Error);
        return;
    }
    if (const CancelFlag running = std::exchange(model.download_cancel, nullptr)) running->store(true);
    drop_summary(app.reader);
    if (!model.models_folder) return;
    auto [sender, receiver] = make_channel<Result<void>>();
    ModelDeleteJob job{*model.models_folder, model.spec, std::move(sender)};
    auto started = app.model_install.start_thread(
        kDeleteThreadName, [job = std::move(job)]() mutable { run_model_delete(std::move(job)); });
    if (!started) {
        app.show_toast(tr("Impossibile eliminare il modello") + ": " + tr_error(started.error()), ToastKind::Error);
        return;
    }
    start_channel_task<Result<void>>(
        app, std::move(receiver), [](Shell& self, Result<void> result) { apply_delete_result(static_cast<MailApp&>(self), result); },
        [](const Result<void>&) { return true; });
    app.notify();
}

// Removing a model that was not yet whole (a partial, running or failed
// download) is confirmed at once; an installed model is seen to go when its
// card changes. A removal that fails says so in its own toast.
void on_model_delete_clicked(MailApp& app) {
    delete_model(app);
    const ModelInstallStatus& status = app.local_model.install_status;
    const bool installed = std::holds_alternative<install_status::Installed>(status) ||
                           std::holds_alternative<install_status::Starting>(status);
    // The demo removes nothing: its refusal stays on screen.
    if (!app.local_model.demo && !installed) app.show_toast(tr("Modello eliminato"), ToastKind::Info);
}

void apply_delete_result(MailApp& app, const Result<void>& result) {
    if (!result)
        app.show_toast(tr("Impossibile eliminare il modello") + ": " + tr_error(result.error()), ToastKind::Error);
    app.local_model.install_status = refresh_install_status(app.local_model);
    app.notify();
}

void request_model_download(MailApp& app) {
    LocalModelState& model = app.local_model;
    const auto* failed = std::get_if<install_status::Failed>(&model.install_status);
    const bool damaged = failed && failed->damaged_file;
    if (failed) model.install_status = install_status::NotInstalled{0};
    download_model(app, damaged);
    app.notify();
}

void cancel_model_download(MailApp& app) {
    LocalModelState& model = app.local_model;
    if (model.download_cancel) model.download_cancel->store(true);
    model.pending_summary.reset();
    model.pending_todo.reset();
    app.notify();
}

}  // namespace quillery
