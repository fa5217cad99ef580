// The desktop side of the model's download and removal: the operations that
// start the worker threads and the results they bring back into the shell's
// LocalModelState.
#pragma once

#include "core/error.h"
#include "core/cancellation.h"
#include "model/model_download.h"

namespace quillery {

class Shell;
struct ModelInstallOptions;
struct ReaderPaneState;

// Starts a download from NotInstalled or Failed; refused in demo mode. With
// `replace_installed` the model file goes first, unchecked.
void download_model(ModelInstallOptions& options, Shell& shell, bool replace_installed = false);
// Stops a running download and the reader's open summary, then removes the files.
void delete_model(ModelInstallOptions& options, Shell& shell, ReaderPaneState& reader);
// The delete button of the AI settings page.
void on_model_delete_clicked(ModelInstallOptions& options, Shell& shell, ReaderPaneState& reader);

// Events of the download whose cancel flag is `cancel`; those of a download
// that is no longer the current one are dropped. A success runs
// `options.on_installed`.
void apply_download_event(ModelInstallOptions& options, Shell& shell, const ModelDownloadEvent& event,
                          const CancelFlag& cancel);
void apply_delete_result(Shell& shell, const Result<void>& result);

// The download buttons: a failure is forgotten first, so its text goes even
// when no download can start; a file found damaged is replaced.
void request_model_download(ModelInstallOptions& options, Shell& shell);
// Raises the running download's flag and forgets the waiting requests; the
// status changes when the download reports.
void cancel_model_download(Shell& shell);

}  // namespace quillery
