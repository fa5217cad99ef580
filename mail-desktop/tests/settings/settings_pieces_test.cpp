/*
 * Checks the small parts that settings pages are built from: some as plain functions, such as bold
 * markup, picker matching and zoom steps, others as rows of a drawn window. The window tests set
 * preferences through the adjust callback or edit the app's state, click by element id, and read
 * the outcome from memory, from the stored file or from the harness. State edited directly needs
 * refresh() before the page is looked at again.
 */
#include "app/mail_app_options.h"
#include "i18n/translator.h"
#include "qui/accessible_traits.h"
#include "settings/composing_page.h"
#include "settings/settings_picker.h"
#include "settings_fixture.h"
#include "shell/reading_zoom.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(BoldMarkup, StripsMarkersAndGivesByteRangesOfTheOutput) {
    struct Case {
        const char* input;
        const char* text;
        std::vector<std::pair<std::size_t, std::size_t>> bold;
    };
    // Ranges are half-open, start to end, and count in the output, after the markers are gone: in
    // "a b c" the "c" is {4, 5}. An unclosed "**" is dropped without giving a range, while "****"
    // still gives the empty range {0, 0}. Single "*" and "_" stay as text. With "città " taking 7
    // bytes including the space, "日本" is {7, 13}.
    const std::vector<Case> cases{
        {"plain", "plain", {}},
        {"**a** b **c**", "a b c", {{0, 1}, {4, 5}}},
        {"apri **solo** questo", "apri solo questo", {{5, 9}}},
        {"**aperto e mai chiuso", "aperto e mai chiuso", {}},
        {"****", "", {{0, 0}}},
        {"*uno* _due_", "*uno* _due_", {}},
        // Offsets count bytes: "città" is 6 bytes, "日本" 6.
        {"città **日本** fine", "città 日本 fine", {{7, 13}}},
        {"**Collega** Claude o ChatGPT qui sotto, poi chiudi e riapri l’app.",
         "Collega Claude o ChatGPT qui sotto, poi chiudi e riapri l’app.", {{0, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const BoldMarkup parsed = parse_bold_markup(c.input);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.bold, c.bold);
    }
}

TEST(Pickers, TheFirstEqualOptionIsShownElseADash) {
    using Options = std::vector<PickerOption<int>>;
    struct Case {
        int current;
        Options options;
        std::optional<std::size_t> shown;
    };
    // A value with no equal option, or an empty list, gives nullopt. When two options carry the
    // same value the first wins, so 2 gives index 0 and not 1.
    const std::vector<Case> cases{
        {5, {{1, "uno"}, {5, "cinque"}}, 1},
        {7, {{1, "uno"}, {5, "cinque"}}, std::nullopt},
        {1, {}, std::nullopt},
        {2, {{2, "primo"}, {2, "secondo"}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(first_matching_option(c.current, c.options), c.shown);
    // Strings must be equal as a whole and in case: "pt" skips "pt-BR" and lands on index 1, and
    // "PT-BR" finds nothing.
    const std::vector<PickerOption<std::string>> languages{{"pt-BR", "Português"}, {"pt", "pt"}};
    EXPECT_EQ(first_matching_option<std::string>("pt", languages), 1u);
    EXPECT_EQ(first_matching_option<std::string>("PT-BR", languages), std::nullopt);
}

// A stored value that no option carries shows "—" and marks no item; picking
// still reports the item's value, by its index-numbered id.
TEST(Pickers, AnUnknownValueShowsADashAndPickingStillWorks) {
    SettingsWindow w(SettingsPage::Composing, true, false, [](MailAppOptions& o) { o.preferences.undo_send_seconds = 15; });
    EXPECT_EQ(w.text_of("pref-undo-send-button"), "—");
    w.window.click("pref-undo-send-button");
    // The list must open with its five items although none of them is the current one; item 3 then
    // stands for 20 seconds.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(w.exists("pref-undo-send-" + std::to_string(i)));
    w.window.click("pref-undo-send-3");
    EXPECT_EQ(w.app().preferences.undo_send_seconds, 20u);
    EXPECT_EQ(w.text_of("pref-undo-send-button"), "20 secondi");
}

TEST(Pickers, TheZoomShowsTheNearestStep) {
    struct Case {
        float stored;
        std::size_t step;
    };
    // The stored zoom is a free number, while the picker can only show a step, so a value between
    // two steps is rounded to one of them. The cases reach from step 0 to step 4, and 1.0 is step
    // 1, not the first.
    for (const Case c : {Case{1.2f, 2}, Case{0.5f, 0}, Case{2.0f, 4}, Case{1.0f, 1}, Case{1.4f, 3}})
        EXPECT_EQ(nearest_zoom_step(c.stored), c.step) << c.stored;
}

TEST(Pickers, ANewPreferencesFileShowsTheDefaults) {
    // No adjust callback here, so the labels come from the preferences' default values.
    SettingsWindow w(SettingsPage::Reading);
    for (const auto& [id, label] : std::vector<std::pair<std::string, std::string>>{
             {"pref-mark-read-button", "Appena lo apro"}, {"pref-remote-images-button", "Bloccale, le mostro io"},
             {"pref-zoom-button", "Normale"}, {"pref-preview-lines-button", "2 righe"}, {"pref-awaiting-days-button", "7 giorni"}})
        EXPECT_EQ(w.text_of(id), label);
    w.show(SettingsPage::Composing);
    EXPECT_EQ(w.text_of("pref-default-account-button"), "La prima casella");
    EXPECT_EQ(w.text_of("pref-undo-send-button"), "5 secondi");
}

// Dimmed controls neither change their setting nor react to the pointer.
TEST(SettingsRows, WithNotificationsOffTheirDependentControlsAreDimmed) {
    SettingsWindow w(SettingsPage::Notifications, true, false, [](MailAppOptions& o) { o.preferences.notifications_enabled = false; });
    // Each of these clicks would leave a trace if it got through: a switch turned off, an id in
    // the muted list, or a notification in the harness.
    for (const char* id : {"notify-sound", "notify-preview", "notify-test", "notify-account-a1"}) w.window.click(id);
    EXPECT_TRUE(w.app().preferences.notify_sound);
    EXPECT_TRUE(w.app().preferences.notify_preview);
    EXPECT_TRUE(w.app().preferences.notify_muted_accounts.empty());
    EXPECT_TRUE(w.harness.notifications.empty());
    // The access banner does not depend on the main switch, so its click must still work while the
    // others are dimmed.
    w.window.click("notify-access-banner");
    EXPECT_FALSE(w.app().preferences.access_banner);
    // The main switch itself has to stay live, or notifications could not be turned on again.
    w.window.click("notify-new-mail");
    EXPECT_TRUE(w.app().preferences.notifications_enabled);
    w.keep_png("settings-notifications-on-again");
}

TEST(SettingsRows, AccountSwitchesMuteAndUnmuteWhereverTheIdStood) {
    // The list starts with "a2" twice and with "gone", an id that belongs to no account in the
    // window.
    SettingsWindow w(SettingsPage::Notifications, true, false,
                     [](MailAppOptions& o) { o.preferences.notify_muted_accounts = {"a2", "gone", "a2"}; });
    EXPECT_NE(w.text_of("settings-content").find("a2@esempio.it"), std::string::npos);
    // Unmuting removes both copies of "a2"; if one stayed, the account would still be muted. The
    // unknown "gone" is kept.
    w.window.click("notify-account-a2");
    EXPECT_EQ(w.stored().notify_muted_accounts, std::vector<std::string>{"gone"});
    // Muting appends at the end, so the order of the other ids does not change.
    w.window.click("notify-account-a1");
    EXPECT_EQ(w.stored().notify_muted_accounts, (std::vector<std::string>{"gone", "a1"}));
    // This leaves a1 as the only account, and with a single account its switch is no longer drawn.
    w.app().accounts.pop_back();
    w.refresh();
    EXPECT_FALSE(w.exists("notify-account-a1"));
}

// A screen reader hears what a row's control is about: a bare switch by the
// row's title (dimmed or not), a picker by its value with the title after it.
TEST(SettingsRows, ControlsAreToldByTheirRowsTitle) {
    SettingsWindow w(SettingsPage::Notifications, true, false, [](MailAppOptions& o) { o.preferences.notifications_enabled = false; });
    // The element is dereferenced without a check, so an id passed here must be drawn on the
    // current page.
    const auto name = [&](const char* id) { return qui::accessible_name_of(*w.window.find(id), w.window.window()).toStdString(); };
    EXPECT_EQ(name("notify-sound"), tr("Suono"));
    EXPECT_EQ(name("notify-account-a1"), w.app().accounts.front().displayName);
    w.app().shell.navigate(Section::settings(SettingsPage::General));
    w.refresh();
    // For the picker the roles are swapped: its name is the value it shows and the row's title is
    // the description, so neither of them is lost.
    const qui::Element& picker = *w.window.find("pref-sync-minutes-button");
    EXPECT_EQ(qui::accessible_name_of(picker, w.window.window()).toStdString(), w.text_of("pref-sync-minutes-button"));
    EXPECT_EQ(qui::accessible_description_of(picker, w.window.window()).toStdString(), tr("Controlla nuova posta"));
}

TEST(SettingsRows, TheTestNotificationIgnoresSoundAndPreview) {
    for (const bool switches : {false, true}) {
        // A new window for each value gives an empty list of notifications, so the count of 1
        // below belongs to this click alone.
        SettingsWindow w(SettingsPage::Notifications, true, false, [switches](MailAppOptions& o) {
            o.preferences.notify_preview = switches;
            o.preferences.notify_sound = switches;
        });
        w.window.click("notify-test");
        // This is an ASSERT because the lines below index the first notification.
        ASSERT_EQ(w.harness.notifications.size(), 1u);
        EXPECT_EQ(w.harness.notifications[0].title, "Quillery");
        EXPECT_EQ(w.harness.notifications[0].body, "Così ti avviseremo quando arriva nuova posta.");
        EXPECT_FALSE(w.harness.notifications[0].sound) << "the same sound with the switch " << switches;
    }
}

TEST(SettingsRows, ComposingHasTheAccountPickerOnlyWithTwoAccountsAndLinks) {
    SettingsWindow w(SettingsPage::Composing);
    EXPECT_TRUE(w.exists("pref-default-account"));
    // A click on a link leaves the page, so the test has to come back to Composing before it goes
    // on.
    w.window.click("link-signatures");
    EXPECT_EQ(w.app().section, Section::settings(SettingsPage::Signatures));
    w.show(SettingsPage::Composing);
    // With one account left there is nothing to choose between, and the picker goes away.
    w.app().accounts.pop_back();
    w.refresh();
    EXPECT_FALSE(w.exists("pref-default-account"));
    w.window.click("link-style");
    EXPECT_EQ(w.app().section.kind, Section::Kind::Style);
}

// A link row spans its card like the other rows, so that its title is never
// squeezed into a column of single letters, in any language.
TEST(SettingsRows, LinkRowsSpanTheCardAndStayOneRowHigh) {
    for (const char* language : {"it", "de"}) {
        SettingsWindow w(SettingsPage::Composing, true, false,
                         [language](MailAppOptions& o) { o.preferences.language = language; });
        const QRectF link = w.window.find("link-signatures")->bounds();
        // An ordinary switch row of the same page serves as the measure for the link's right edge.
        const QRectF row = w.window.find("pref-quote-original")->bounds();
        EXPECT_GT(link.width(), 500) << language;
        EXPECT_LT(link.height(), 80) << language;
        // The link's own bounds end 16 further right than the row's, give or take 1: with a row
        // ending at 900 the link may end between 915 and 917.
        EXPECT_NEAR(link.right(), row.right() + 16, 1) << language;
    }
    // The installed catalogue is shared by the whole process, so it is emptied here; otherwise
    // later tests that compare Italian texts could see German ones.
    install_catalog({});
}

// Each miniature window stays inside its thumbnail box, and every bar inside
// its panel, also in the narrow halves of "Sistema" at the smallest window.
TEST(SettingsRows, TheThemeMiniaturesKeepEveryPartInsideItsParent) {
    for (const QSize size : {QSize(1080, 640), QSize(1280, 1200)}) {
        SettingsWindow w(SettingsPage::Appearance);
        w.window.window().resize(size);
        for (const char* option : {"theme-Sistema", "theme-Chiaro", "theme-Scuro"}) {
            // A std::function, because the lambda has to call itself for each level of children.
            // Every element is compared with its direct parent and not with the thumbnail, so a
            // bar that leaves its panel is caught even while it is still inside the box.
            std::function<void(const qui::Element&)> walk = [&](const qui::Element& parent) {
                for (const auto& child : parent.child_elements()) {
                    if (!child) continue;
                    const QRectF inner = child->bounds();
                    // Half a unit of slack on each side allows for rounding in the layout: a child
                    // 0.4 outside its parent passes, one 0.6 outside fails.
                    EXPECT_TRUE(parent.bounds().adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner))
                        << option << " at " << size.width() << ": " << inner.left() << "–" << inner.right()
                        << " outside " << parent.bounds().left() << "–" << parent.bounds().right();
                    walk(*child);
                }
            };
            walk(*w.window.find(option));
        }
    }
}

TEST(SettingsRows, SignatureKindLabels) {
    const std::vector<SignatureKind> kinds{SignatureKind::none, SignatureKind::text, SignatureKind::html, SignatureKind::builder};
    // The options come back in the order of the kinds passed in, which is why the labels can be
    // checked by index.
    const auto options = signature_kind_options(kinds);
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].second, "Nessuna");
    EXPECT_EQ(options[2].second, "HTML");
    EXPECT_EQ(options[3].second, "Costruttore");
}

}  // namespace
}  // namespace quillery::test
