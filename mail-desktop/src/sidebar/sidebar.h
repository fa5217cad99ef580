// The left column of the main window: the mail navigation, or the settings
// navigation while a settings page is shown, then the update banner and a
// footer (settings item and sync errors, or brand and version).
#pragma once

#include "qui/element.h"
#include "shell/sections.h"
#include "sidebar/sidebar_inputs.h"

#include <string_view>

namespace quillery {

class Shell;

qui::AnyElement render_sidebar(Shell& shell, const SidebarInputs& inputs, qui::Window& window);

// The settings navigation's labels and icons, indexed by page.
const char* settings_nav_label(SettingsPage page);
const char* settings_nav_icon(SettingsPage page);

}  // namespace quillery
