/*
 * Checks what surrounds the mail rows in the sidebar: the settings mode with its pages, the dots
 * on those rows, the sync errors and the update banner. Tests that write app state directly call
 * shell.redraw() before they draw or read a text, whereas after navigate() a draw is enough. A dot
 * has no text, so it is found by comparing the number of children of its row with that of a row
 * without one.
 */
#include "sidebar/sidebar.h"

#include "core/program_version.h"
#include "sidebar/update_banner.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(SidebarFrame, SettingsModeListsTheTwelvePagesInFourGroupsWithTheirDots) {
    SidebarWindow w;
    w.app().shell.navigate(Section::settings(SettingsPage::Reading));
    w.window.draw();
    // The settings list replaces the mail list, and the button that opens settings goes with it.
    EXPECT_FALSE(w.window.find("sidebar-scroll"));
    EXPECT_FALSE(w.window.find("settings-open"));
    EXPECT_EQ(w.text_of("settings-Reading"), "Lettura");
    EXPECT_EQ(w.text_of("settings-Assistants"), "Claude e ChatGPT");
    const std::string all = w.text_of("settings-scroll");
    // Sixteen texts: the twelve pages and the four group titles App, Posta, Intelligenza
    // artificiale and Quillery. The dot on the accounts row adds nothing here, since only texts
    // are joined.
    EXPECT_EQ(all, "App|Generale|Aspetto|Notifiche|Posta|Caselle|Firme|Lettura|Scrittura|Etichette|"
                   "Intelligenza artificiale|AI locale|Claude e ChatGPT|Quillery|Aggiornamenti|Supporto");
    // The accounts row carries the warning dot of the failed account: one more child than its neighbours.
    EXPECT_EQ(w.window.find("settings-Accounts")->child_elements().size(),
              w.window.find("settings-Signatures")->child_elements().size() + 1);
    EXPECT_NE(w.text_of("sidebar").find("Quillery " + std::string(program_version())), std::string::npos);
    w.window.click("settings-Labels");
    EXPECT_EQ(w.app().section, Section::settings(SettingsPage::Labels));
    w.window.click("settings-back");
    EXPECT_NE(w.app().section.kind, Section::Kind::Settings);
}

TEST(SidebarFrame, TheAssistantsDotFollowsTheAgentAccess) {
    SidebarWindow w;
    w.app().shell.navigate(Section::settings(SettingsPage::General));
    // The support row serves as the measure of a row without a dot. If it isn't found the measure
    // is 0, and the comparisons below would then fail.
    const std::size_t plain = w.window.find("settings-Support") ? w.window.find("settings-Support")->child_elements().size() : 0;
    struct Case {
        AgentAccessMode mode;
        std::optional<std::chrono::hours> until;
        bool dot;
    };
    // Timed access depends on its end: one an hour ago gives no dot, one an hour ahead does.
    // Permanent access needs no end.
    for (const Case& c : std::vector<Case>{{AgentAccessMode::off, std::nullopt, false},
                                           {AgentAccessMode::always, std::nullopt, true},
                                           {AgentAccessMode::timed, std::chrono::hours(-1), false},
                                           {AgentAccessMode::timed, std::chrono::hours(1), true}}) {
        w.app().agent_policy.mode = c.mode;
        w.app().agent_policy.until = c.until ? std::optional<UtcTime>(utc_now() + *c.until) : std::nullopt;
        w.app().shell.redraw();
        w.window.draw();
        EXPECT_EQ(w.window.find("settings-Assistants")->child_elements().size(), plain + (c.dot ? 1 : 0));
    }
}

TEST(SidebarFrame, SyncErrorsShowOneLinePerErrorInMailModeOnly) {
    SidebarWindow w;
    EXPECT_FALSE(w.window.find("sync-errors"));
    EXPECT_EQ(joined_sync_errors({"Accesso IMAP fallito", "Connessione IMAP fallita"}),
              "Accesso IMAP fallito\nConnessione IMAP fallita");
    // One error with an empty text must not open an empty box, so having an entry in the list is
    // not enough.
    w.app().sync_errors = {""};
    w.app().shell.redraw();
    w.window.draw();
    EXPECT_FALSE(w.window.find("sync-errors"));
    w.app().sync_errors = {"Accesso IMAP fallito", "Connessione IMAP fallita"};
    w.app().shell.redraw();
    w.window.draw();
    EXPECT_TRUE(w.window.find("sync-errors"));
    // The errors are still set; the change to settings alone hides them.
    w.app().shell.navigate(Section::settings(SettingsPage::General));
    w.window.draw();
    EXPECT_FALSE(w.window.find("sync-errors"));
}

TEST(SidebarFrame, TheUpdateBannerShowsOutsideTheDemoUntilDismissedForThatVersion) {
    {
        SidebarWindow demo;
        ASSERT_TRUE(demo.app().available_update);  // the demo's sample offer
        EXPECT_FALSE(demo.window.find("update-banner"));
    }
    SidebarWindow w(false);
    // The overlong version tests the layout: it must not push the dismiss button past the banner's
    // right edge, which is checked below.
    w.app().available_update = AvailableUpdate{"2.0 con un nome di versione lunghissimo che non entra", "", "https://esempio.it", std::nullopt};
    w.app().shell.redraw();
    w.window.draw();
    ASSERT_TRUE(w.window.find("update-banner"));
    EXPECT_EQ(w.text_of("update-install"), "Installa");
    EXPECT_NE(w.text_of("update-banner").find("Aggiornamento disponibile"), std::string::npos);
    EXPECT_LE(w.window.bounds("update-dismiss")->right(), w.window.bounds("update-banner")->right());
    w.keep_png("sidebar-update-banner");
    // The fresh progress has counted nothing of the 200 expected, hence 0%. No separate draw is
    // needed before the button is read, because text_of draws.
    w.app().update_phase = UpdatePhase{UpdatePhase::Downloading{new_download_progress(), 200}};
    w.app().shell.redraw();
    EXPECT_EQ(w.text_of("update-install"), "Scaricamento… 0%");
    w.app().update_phase = UpdatePhase{UpdatePhase::Ready{PreparedUpdate{w.app().available_update->version, std::nullopt, {}}}};
    w.app().shell.redraw();
    EXPECT_EQ(w.text_of("update-install"), "Riavvia ora");
    w.window.click("update-notes");
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(w.app().sheet->kind, SheetKind::Kind::Changelog);
    w.app().shell.close_sheet();
    w.window.draw();
    w.window.click("update-dismiss");
    w.window.draw();
    EXPECT_FALSE(w.window.find("update-banner"));
    // The dismissal is kept as "update-" followed by the version, so it holds for that version
    // alone.
    EXPECT_EQ(w.app().preferences.dismissed_notices.back(), "update-" + w.app().available_update->version);
    // This offer's notice would be "update-2.1", which has not been dismissed, so the banner comes
    // back.
    w.app().available_update = AvailableUpdate{"2.1", "", std::nullopt, std::nullopt};
    w.app().shell.redraw();
    w.window.draw();
    EXPECT_TRUE(w.window.find("update-banner"));
}

// A short version leaves the card as wide as the sidebar lets it be, as its rows are.
TEST(SidebarFrame, TheUpdateBannerSpansTheSidebarWhateverTheVersion) {
    SidebarWindow w(false);
    w.app().available_update = AvailableUpdate{"1.3.0", "", "https://esempio.it", std::nullopt};
    w.app().shell.redraw();
    w.window.draw();
    const auto banner = w.window.bounds("update-banner"), sidebar = w.window.bounds("sidebar");
    // Both bounds are optional and are dereferenced below, so the test stops here if either
    // element is missing.
    ASSERT_TRUE(banner && sidebar);
    // With 12 free on each side, the banner is exactly 24 narrower than the sidebar.
    EXPECT_DOUBLE_EQ(banner->left(), sidebar->left() + 12);
    EXPECT_DOUBLE_EQ(banner->right(), sidebar->right() - 12);
    w.keep_png("sidebar-update-banner-short");
}

TEST(SidebarFrame, BothModesLookRightInLightAndDark) {
    // Nothing is asserted here: the loop leaves four pictures to be looked at, one for each mode
    // in each appearance, such as sidebar-mail-dark. The mail pictures show an unfolded account
    // and a hovered inbox row.
    for (bool dark : {false, true}) {
        SidebarWindow w(true, dark);
        w.app().expanded_accounts.insert("a1");
        w.app().shell.navigate(Section::inbox());
        w.window.hover("nav-inbox");
        w.keep_png(std::string("sidebar-mail-") + (dark ? "dark" : "light"));
        w.app().shell.navigate(Section::settings(SettingsPage::Accounts));
        w.keep_png(std::string("sidebar-settings-") + (dark ? "dark" : "light"));
    }
}

}  // namespace
}  // namespace quillery::test
