// The sidebar's navigation as the shell draws it until the sidebar's own
// view lands: the program's sections, the accounts and their unread counts.
#pragma once

#include "qui/element.h"

#include <memory>

namespace quillery {

class MailApp;

qui::AnyElement render_shell_sidebar(const std::shared_ptr<MailApp>& app, qui::Window& window);

// The main search field of the main window, positioned by itself.
qui::AnyElement render_top_search(const std::shared_ptr<MailApp>& app, double sidebar_width, qui::Window& window);

}  // namespace quillery
