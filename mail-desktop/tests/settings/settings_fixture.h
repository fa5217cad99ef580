// The main window showing a settings page over the seeded store, with the
// preferences file read back from disk.
#pragma once

#include "sidebar_fixture.h"

#include "shell/sections.h"
#include "store/preferences.h"

#include <string>

namespace quillery::test {

struct SettingsWindow : SidebarWindow {
    explicit SettingsWindow(SettingsPage page, bool demo = true, bool dark = false,
                            std::function<void(MailAppOptions&)> adjust = nullptr);
    void show(SettingsPage page);
    // Redraws after a test changed MailApp's state directly.
    void refresh();
    // Opens the picker and clicks its item `index`.
    void pick(const std::string& picker, std::size_t index);
    Preferences stored();
    bool exists(const std::string& id) { return window.find(id) != nullptr; }
};

}  // namespace quillery::test
