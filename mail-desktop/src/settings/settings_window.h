// The settings window: the page the main window shows while its section is
// Settings, in a scrolling column under the page's title and subtitle, with
// the header action of the Accounts and Labels pages.
#pragma once

#include "shell/sections.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class Shell;
struct SettingsState;
struct SettingsViews;

struct SettingsPageTexts {
    const char* title;     // Italian source texts
    const char* subtitle;
};
SettingsPageTexts settings_page_texts(SettingsPage page);

qui::AnyElement render_settings(Shell& shell, SettingsState& settings, SettingsViews views, SettingsPage page,
                                qui::Window& window);

}  // namespace quillery
