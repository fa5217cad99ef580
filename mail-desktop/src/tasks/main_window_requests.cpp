/*
 * Opens sheets on the main window for callers that hold only a weak pointer to its app, and
 * returns an error once that app is gone.
 */
#include "tasks/main_window_requests.h"

#include "app/mail_app.h"
#include "qui/window.h"

namespace quillery {

namespace {

Result<std::shared_ptr<MailApp>> main_app(const std::weak_ptr<MailApp>& main_window) {
    if (auto app = main_window.lock()) return app;
    return fail("La finestra principale non è più aperta");
}

}  // namespace

// The task is stored before the sheet is opened, so it is already in place when open_sheet runs.
Result<void> queue_new_task_sheet(const std::weak_ptr<MailApp>& main_window, TaskItem task) {
    auto app = main_app(main_window);
    if (!app) return std::unexpected(app.error());
    (*app)->task_editor.pending_task = std::move(task);
    (*app)->open_sheet(SheetKind::of(SheetKind::Kind::NewTask));
    return {};
}

Result<void> open_ai_setup_on_main_window(const std::weak_ptr<MailApp>& main_window) {
    auto app = main_app(main_window);
    if (!app) return std::unexpected(app.error());
    // Without a window only the activation is skipped; the sheet is still requested.
    if ((*app)->window) (*app)->window->activate();
    (*app)->open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
    return {};
}

}  // namespace quillery
