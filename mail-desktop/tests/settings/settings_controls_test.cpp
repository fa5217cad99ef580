/*
 * Works the settings pages through clicks, picks and the Tab key, and checks what follows in the
 * preferences file, the app state, the theme, the language and the layout. The first test is a
 * table that takes one control per row through the same steps; the others cover effects a stored
 * value cannot show. Each case opens its own window. Theme, language and XDG_CONFIG_HOME belong to
 * the process and not to a window, so a test that changes them affects more than its own window.
 */
#include "settings_fixture.h"

#include "focus_walk.h"

#include "app/mail_app_options.h"
#include "i18n/dates.h"
#include "i18n/translator.h"
#include "platform/autostart.h"
#include "qui/focus_ring.h"
#include "qui/platform_input.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillery::test {
namespace {

// A control of a page, how it is worked (a click, or an item of a picker),
// and what preferences.json must hold afterwards.
struct ControlCase {
    SettingsPage page;
    const char* id;
    // The position of the entry to pick, or empty for a control that is simply clicked. It is
    // optional because 0 is a real position, as for the language picker.
    std::optional<std::size_t> item;
    // Runs on the preferences read back from the file and again on those in memory, so it must
    // depend on its argument alone.
    std::function<bool(const Preferences&)> stored;
};

// Each row makes one change. A predicate with "!" expects a switch that starts on and is turned
// off by the click; a bare flag expects one that starts off. Changing such a default therefore
// breaks its row. The remote-images row checks two fields because one choice has to set both.
TEST(SettingsControls, EachControlReachesItsSetterAndThePreferencesFile) {
    const std::vector<ControlCase> cases{
        {SettingsPage::General, "pref-language", 0, [](const Preferences& p) { return p.language == "system"; }},
        {SettingsPage::General, "pref-start-screen", 2, [](const Preferences& p) { return p.start_screen == StartScreen::tasks; }},
        {SettingsPage::General, "pref-sync-minutes", 5, [](const Preferences& p) { return p.sync_minutes == 0; }},
        {SettingsPage::General, "pref-launch-at-login", {}, [](const Preferences& p) { return p.launch_at_login; }},
        {SettingsPage::Appearance, "theme-Scuro", {}, [](const Preferences& p) { return p.appearance == Appearance::dark; }},
        {SettingsPage::Appearance, "accent-Viola", {}, [](const Preferences& p) { return p.accent == AccentColor::violet; }},
        {SettingsPage::Notifications, "notify-new-mail", {}, [](const Preferences& p) { return !p.notifications_enabled; }},
        {SettingsPage::Notifications, "notify-sound", {}, [](const Preferences& p) { return !p.notify_sound; }},
        {SettingsPage::Notifications, "notify-preview", {}, [](const Preferences& p) { return !p.notify_preview; }},
        {SettingsPage::Notifications, "notify-access-banner", {}, [](const Preferences& p) { return !p.access_banner; }},
        {SettingsPage::Notifications, "notify-account-a2", {},
         [](const Preferences& p) { return p.notify_muted_accounts == std::vector<std::string>{"a2"}; }},
        {SettingsPage::Labels, "labels-auto", {}, [](const Preferences& p) { return p.labels_auto_catalogue; }},
        {SettingsPage::Reading, "pref-mark-read", 3, [](const Preferences& p) { return p.mark_read_delay == -1; }},
        {SettingsPage::Reading, "pref-remote-images", 1,
         [](const Preferences& p) { return p.remote_images == RemoteImages::always && p.remote_images_enabled; }},
        {SettingsPage::Reading, "pref-zoom", 4, [](const Preferences& p) { return p.message_zoom == 1.5f; }},
        {SettingsPage::Reading, "pref-preview-lines", 0, [](const Preferences& p) { return p.preview_lines == 0; }},
        {SettingsPage::Reading, "pref-sender-icons", {}, [](const Preferences& p) { return !p.show_sender_icons; }},
        {SettingsPage::Reading, "pref-awaiting-days", 3, [](const Preferences& p) { return p.awaiting_reply_days == 30; }},
        {SettingsPage::Composing, "pref-default-account", 2,
         [](const Preferences& p) { return p.default_account == std::optional<std::string>("a2"); }},
        {SettingsPage::Composing, "pref-quote-original", {}, [](const Preferences& p) { return !p.quote_original; }},
        {SettingsPage::Composing, "pref-check-attachments", {}, [](const Preferences& p) { return !p.check_attachments; }},
        {SettingsPage::Composing, "pref-check-subject", {}, [](const Preferences& p) { return !p.check_subject; }},
        {SettingsPage::Composing, "pref-undo-send", 0, [](const Preferences& p) { return p.undo_send_seconds == 0; }},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.id);
        // A new window for each row keeps one control's change from showing up in the next row's
        // checks.
        SettingsWindow w(c.page);
        if (c.item) w.pick(c.id, *c.item);
        else w.window.click(c.id);
        // The file and the running app are checked apart: a setter that changed the state without
        // saving would pass only the second check.
        EXPECT_TRUE(c.stored(w.stored()));
        EXPECT_TRUE(c.stored(w.app().preferences));
    }
}

// A row that is a control of its own fills its card, which clips what lies
// past it: its ring is drawn inside, whole, round at the card's corners.
TEST(SettingsControls, ARowsFocusRingShowsWholeInsideItsCard) {
    const struct {
        SettingsPage page;
        const char* id;
        // Whether the row ends its card, where the ring has to follow the card's rounded bottom
        // corners.
        bool last;
    } rows[] = {{SettingsPage::Composing, "link-signatures", false},
                {SettingsPage::Composing, "link-style", true},
                {SettingsPage::Ai, "ai-link-style", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        SettingsWindow w(row.page);
        qui::testing::PlatformInput input(w.window.window(), [&] { w.window.draw(); });
        // Tabs until the row has the focus. The limit of 80 turns a row that cannot be reached
        // into a failed assert instead of an endless loop.
        for (int i = 0; i < 80 && focused_element_id(w.window.window()) != row.id; ++i) input.key("tab");
        ASSERT_EQ(focused_element_id(w.window.window()), row.id);
        const std::optional<qui::FocusRing>& ring = w.window.window().focus_ring();
        ASSERT_TRUE(ring);
        // An inset ring is painted within its bounds; any other extends past them by the reach,
        // which has to be added before comparing with the clip.
        const double reach = ring->inset ? 0 : qui::kFocusRingReach;
        const QRectF painted = ring->bounds.adjusted(-reach, -reach, reach, reach);
        // Half a pixel of slack on each side absorbs rounding in the layout.
        EXPECT_TRUE(ring->clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(painted));
        EXPECT_EQ(ring->radii.bottom_left > 0, row.last) << "the last row's ring rounds with the card";
    }
}

// Wherever a picker sits, its panel opens beside its trigger (below, or above
// near the window's bottom edge) and inside the window.
TEST(SettingsControls, APickerNeverOpensOverItsOwnTrigger) {
    // The same picker is tried in a low and a tall window, so its trigger sits at different
    // distances from the bottom edge and the panel may have to change sides.
    const struct {
        SettingsPage page;
        const char* id;
        QSize size;
    } cases[] = {
        {SettingsPage::General, "pref-sync-minutes", {1080, 640}},
        {SettingsPage::General, "pref-sync-minutes", {1600, 1000}},
        {SettingsPage::General, "pref-language", {1080, 640}},
        {SettingsPage::Reading, "pref-awaiting-days", {1080, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        SettingsWindow w(c.page);
        w.window.window().resize(c.size);
        // Lays the page out at the new size first; otherwise the click and the bounds would go by
        // the old layout.
        w.window.draw();
        w.window.click(std::string(c.id) + "-button");
        const QRectF trigger = *w.window.bounds(std::string(c.id) + "-button");
        const QRectF panel = *w.window.bounds("dropdown-panel");
        EXPECT_FALSE(panel.intersects(trigger)) << "the panel covers its trigger";
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(c.size)).contains(panel));
        // The height in the name keeps the pictures of the two sync-minutes cases apart.
        w.keep_png(std::string("settings-picker-") + c.id + "-" + std::to_string(c.size.height()));
    }
}

TEST(SettingsControls, ThemeAndAccentChangeTheRunningProgram) {
    SettingsWindow w(SettingsPage::Appearance);
    // Must start light, or finding the dark theme after the click would prove nothing.
    ASSERT_FALSE(current_theme().dark);
    w.window.click("theme-Scuro");
    EXPECT_TRUE(current_theme().dark);
    w.window.click("accent-Arancio");
    // The expected accent is built for the dark theme, because the theme click above is still in
    // force; the 4 picks the accent that the Arancio swatch must give.
    EXPECT_EQ(current_theme().accent, build_theme(true, 4).accent);
    w.window.click("theme-Chiaro");
    EXPECT_FALSE(current_theme().dark);
    w.keep_png("settings-appearance-after-clicks");
}

// The sample controls are covered: a click on them reaches nothing.
TEST(SettingsControls, ThePreviewIgnoresTheMouse) {
    SettingsWindow w(SettingsPage::Appearance);
    // Comparing the whole preferences object catches a change to any field, and the sheet check
    // covers a click that opened something instead.
    const Preferences before = w.app().preferences;
    w.window.click("preview-reply");
    w.window.hover("preview-forward");
    EXPECT_EQ(w.app().preferences, before);
    EXPECT_FALSE(w.app().sheet);
}

TEST(SettingsControls, ChoosingALanguageRetranslatesTheWindowButNotTheLanguageNames) {
    SettingsWindow w(SettingsPage::General);
    w.pick("pref-language", 2);  // English
    EXPECT_EQ(current_language(), "en");
    EXPECT_NE(w.text_of("settings-content").find("Keyboard shortcuts"), std::string::npos);
    w.window.click("pref-language-button");
    // With the window now in English the entry still reads "Français" and not "French", so someone
    // who cannot read the current language can find their own.
    EXPECT_EQ(w.text_of("pref-language-4"), "Français");
    w.window.click("pref-language-1");
    EXPECT_EQ(current_language(), "it");
}

// The hook is given the real registration function, so the test looks for an actual file. Pointing
// XDG_CONFIG_HOME at a temporary folder keeps that file out of the user's own autostart folder.
TEST(SettingsControls, LaunchAtLoginWritesTheAutostartEntryOrExplainsWhyNot) {
    TempFolder config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text that getenv points to. Afterwards the
    // old pointer is only compared with null, to choose between restoring and unsetting.
    const std::string restore = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    SettingsWindow w(SettingsPage::General, false, false,
                     [](MailAppOptions& o) { o.hooks.register_autostart = &quillery::register_autostart; });
    w.window.click("pref-launch-at-login");
    EXPECT_TRUE(w.stored().launch_at_login);
    EXPECT_TRUE(std::filesystem::exists(config.path() / "autostart" / "quillery.desktop"));
    // The second click must remove the entry as well; a desktop file left behind would still start
    // the program at login.
    w.window.click("pref-launch-at-login");
    EXPECT_FALSE(std::filesystem::exists(config.path() / "autostart" / "quillery.desktop"));

    // A file where the folder must go: the switch stays and the note says why.
    std::filesystem::remove_all(config.path() / "autostart");
    { std::ofstream(config.path() / "autostart") << "x"; }
    // With a plain file in the folder's place the entry cannot be written, so the preference must
    // stay false and not claim something that did not happen.
    w.window.click("pref-launch-at-login");
    EXPECT_FALSE(w.app().preferences.launch_at_login);
    EXPECT_NE(w.text_of("settings-content").find("Non è stato possibile cambiare l'avvio automatico"), std::string::npos);
    if (old) setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

// Three times compete: 48 hours for the program, 3 hours and 10 minutes for the accounts. The
// 10-minute one must win although it is neither the program's own nor the first account's.
TEST(SettingsControls, TheLastSyncIsTheNewestOfAllAccountsAndTheProgram) {
    SettingsWindow w(SettingsPage::General);
    const UtcTime now = utc_now();
    w.app().last_sync = now - std::chrono::hours(48);
    w.app().accounts[0].lastSyncAt = now - std::chrono::hours(3);
    w.app().accounts[1].lastSyncAt = now - std::chrono::minutes(10);
    w.refresh();
    // The expected text comes from the same formatting function as the page's, so the test does
    // not fix its wording; the cast brings the time to the precision that function takes.
    const std::string newest = relative_time(std::chrono::time_point_cast<Moment::duration>(now - std::chrono::minutes(10)));
    EXPECT_NE(w.text_of("settings-content").find(tr_args("Ultimo aggiornamento %@", {newest})), std::string::npos);
    // Both sources have to be emptied, since either one alone would still give a time to show.
    w.app().accounts.clear();
    w.app().last_sync.reset();
    w.refresh();
    EXPECT_NE(w.text_of("settings-content").find("Mai sincronizzato"), std::string::npos);
}

}  // namespace
}  // namespace quillery::test
