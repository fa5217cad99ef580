// The desktop side of the model's download and removal: the operations that
// start the worker threads, the results they bring back into
// LocalModelState, and the AI requests that waited for the download.
#pragma once

#include "core/error.h"
#include "core/cancellation.h"
#include "model/model_download.h"

namespace quillery {

class MailApp;

// Starts a download from NotInstalled or Failed; refused in demo mode. With
// `replace_installed` the model file goes first, unchecked.
void download_model(MailApp& app, bool replace_installed = false);
// Stops a running download and the open summary, then removes the files.
void delete_model(MailApp& app);
// The delete button of the AI settings page.
void on_model_delete_clicked(MailApp& app);

// Events of the download whose cancel flag is `cancel`; those of a download
// that is no longer the current one are dropped.
void apply_download_event(MailApp& app, const ModelDownloadEvent& event, const CancelFlag& cancel);
// After a successful download: closes the setup sheet and runs the waiting
// summary and to-do.
void resume_pending_ai(MailApp& app);
void apply_delete_result(MailApp& app, const Result<void>& result);

// The download buttons: a failure is forgotten first, so its text goes even
// when no download can start; a file found damaged is replaced.
void request_model_download(MailApp& app);
// Raises the running download's flag and forgets the waiting requests; the
// status changes when the download reports.
void cancel_model_download(MailApp& app);

}  // namespace quillery
