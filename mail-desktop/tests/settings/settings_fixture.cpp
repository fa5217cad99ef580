/*
 * Opens the seeded main window on a settings page and redraws after each step, so a test can look
 * up elements as soon as a call returns.
 */
#include "settings_fixture.h"

#include "i18n/translator.h"

namespace quillery::test {

SettingsWindow::SettingsWindow(SettingsPage page, bool demo, bool dark, std::function<void(MailAppOptions&)> adjust)
    : SidebarWindow(demo, dark, std::move(adjust)) {
    show(page);
}

void SettingsWindow::show(SettingsPage page) {
    app().shell.navigate(Section::settings(page));
    window.draw();
}

void SettingsWindow::refresh() {
    app().shell.redraw();
    window.draw();
}

void SettingsWindow::pick(const std::string& picker, std::size_t index) {
    window.click(picker + "-button");
    window.click(picker + "-" + std::to_string(index));
    window.draw();
}

Preferences SettingsWindow::stored() {
    auto loaded = load_preferences(app().paths.preferences_path);
    // A failed load fails the test, but defaults are returned so the caller's checks still run.
    EXPECT_TRUE(loaded) << loaded.error().full();
    return loaded ? *loaded : Preferences{};
}

}  // namespace quillery::test
