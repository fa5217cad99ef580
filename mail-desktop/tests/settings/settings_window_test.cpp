/*
 * Checks the settings window as a whole: every page drawn in each theme and language, texts that
 * follow a language change, the style instructions' field, and a save that fails. The first test
 * walks a table that pairs each page with an element of its own, so a page that fails to draw is
 * told apart from one that merely opens.
 */
#include "settings_fixture.h"

#include "app/mail_app_options.h"
#include "i18n/translator.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <array>

namespace quillery::test {
namespace {

struct PageProbe {
    SettingsPage page;
    const char* element;  // an element only this page draws
};

// The array's size follows kSettingsPageCount, so a new page needs a probe here too: an entry left
// out would still compile, but with a null element.
constexpr std::array<PageProbe, kSettingsPageCount> kProbes{{
    {SettingsPage::General, "pref-language-button"},
    {SettingsPage::Appearance, "theme-Scuro"},
    {SettingsPage::Notifications, "notify-test"},
    {SettingsPage::Accounts, "settings-add-account"},
    {SettingsPage::Signatures, "signatures-settings"},
    {SettingsPage::Reading, "pref-zoom-button"},
    {SettingsPage::Composing, "link-style"},
    {SettingsPage::Labels, "settings-new-label"},
    {SettingsPage::Ai, "ai-enabled"},
    {SettingsPage::Assistants, "assistants-how"},
    {SettingsPage::Updates, "update-check"},
    {SettingsPage::Support, "support-copy"},
}};

// Every page in both themes and three languages (German for its long words):
// its own controls are drawn, only Accounts and Labels carry a header action,
// and a picture is kept.
TEST(SettingsWindow, EveryPageDrawsInBothThemesAndThreeLanguages) {
    for (const bool dark : {false, true}) {
        for (const char* language : {"it", "en", "de"}) {
            SettingsWindow w(SettingsPage::General, true, dark, [language](MailAppOptions& o) { o.preferences.language = language; });
            for (const PageProbe& probe : kProbes) {
                w.show(probe.page);
                const std::string name(settings_page_name(probe.page));
                SCOPED_TRACE(name + (dark ? " dark " : " light ") + language);
                EXPECT_TRUE(w.exists(probe.element));
                // Comparing the two booleans checks both directions: the button is there on its
                // own page and absent on all the others.
                EXPECT_EQ(w.exists("settings-add-account"), probe.page == SettingsPage::Accounts);
                EXPECT_EQ(w.exists("settings-new-label"), probe.page == SettingsPage::Labels);
                w.keep_png("settings-" + name + (dark ? "-dark-" : "-light-") + language);
            }
        }
    }
}

TEST(SettingsWindow, TheTitlesFollowTheLanguage) {
    SettingsWindow w(SettingsPage::Appearance);
    EXPECT_NE(w.text_of("settings-content").find("Tema chiaro o scuro"), std::string::npos);
    w.app().shell.set_language("en");
    w.refresh();
    EXPECT_NE(w.text_of("sidebar").find("Appearance"), std::string::npos);
    // The catalogue outlives the window, so the language goes back to Italian for the tests that
    // follow.
    w.app().shell.set_language("it");
}

TEST(SettingsWindow, TheStyleInstructionsAreFilledOnceFromThePreference) {
    SettingsWindow w(SettingsPage::Reading, true, false,
                     [](MailAppOptions& o) { o.preferences.ai_custom_instructions = "Dai del tu"; });
    EXPECT_EQ(w.app().settings.style_instructions->text(), "Dai del tu");
    // This text differs from the preference, so a second fill on returning to the settings would
    // be noticed.
    w.app().settings.style_instructions->set_input_text("Scritto a mano");
    w.app().shell.leave_settings();
    w.refresh();
    w.show(SettingsPage::General);
    EXPECT_EQ(w.app().settings.style_instructions->text(), "Scritto a mano");
}

TEST(SettingsWindow, AFailedSaveKeepsTheNewValueOnThePage) {
    SettingsWindow w(SettingsPage::Composing);
    std::filesystem::create_directories(w.app().paths.preferences_path);  // a folder where the file should be
    w.window.click("pref-check-subject");
    ASSERT_TRUE(w.app().toast);
    // Only the start is compared, since the rest is the reason for the failure.
    EXPECT_EQ(w.app().toast->text.rfind("Impossibile salvare le preferenze: ", 0), 0u);
    // The click's new value stays in memory although it never reached the disk.
    EXPECT_FALSE(w.app().preferences.check_subject);
}

}  // namespace
}  // namespace quillery::test
