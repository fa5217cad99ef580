// The left column of the main window: the mail navigation, or the settings
// navigation while a settings page is shown, then the update banner and a
// footer (settings item and sync errors, or brand and version).
#pragma once

#include "shell/sections.h"
#include "qui/element.h"

#include <memory>
#include <string_view>

namespace quillery {

class MailApp;

qui::AnyElement render_sidebar(const std::shared_ptr<MailApp>& app, qui::Window& window);

// The settings navigation's labels and icons, indexed by page.
const char* settings_nav_label(SettingsPage page);
const char* settings_nav_icon(SettingsPage page);

}  // namespace quillery
