/*
 * Both requests lock the weak handle first and touch the shell only when that succeeds, so a
 * closed main window comes back as an error result.
 */
#include "shell/main_window_requests.h"

#include "shell/shell.h"
#include "qui/window.h"

namespace quillery {

namespace {

Result<std::shared_ptr<Shell>> main_shell(const std::weak_ptr<Shell>& main_window) {
    if (auto shell = main_window.lock()) return shell;
    return fail("La finestra principale non è più aperta");
}

}  // namespace

Result<void> queue_new_task_sheet(const std::weak_ptr<Shell>& main_window, TaskItem task) {
    auto shell = main_shell(main_window);
    if (!shell) return std::unexpected(shell.error());
    (*shell)->open_new_task_sheet(std::move(task));
    return {};
}

Result<void> open_ai_setup_on_main_window(const std::weak_ptr<Shell>& main_window) {
    auto shell = main_shell(main_window);
    if (!shell) return std::unexpected(shell.error());
    // The window is null until it shows the shell; the sheet is opened either way, just without
    // the activation.
    if (qui::Window* window = (*shell)->main_window()) window->activate();
    (*shell)->open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
    return {};
}

}  // namespace quillery
