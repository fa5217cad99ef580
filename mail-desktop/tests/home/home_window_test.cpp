/*
 * Opens the home section in an off-screen test window and follows its notices, figures and rows by
 * element id. The fixture builds the app over an in-memory store, empty or filled with demo data,
 * then navigates home and draws once. The tests click elements and read the resulting section,
 * sheet, selection or preferences from the app's own state. A state change made directly on the
 * app has to be followed by a draw before the window is searched again.
 */
#include "app/mail_app_options.h"
#include "demo/demo_seed.h"
#include "home/home_summary.h"
#include "mailbox/mailbox_state.h"
#include "qui/testing.h"
#include "view_harness.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

struct HomeWindow {
    explicit HomeWindow(bool seeded, bool dark = false)
        : harness(true, seeded ? seeded_store() : memory_store(),
                  [dark](MailAppOptions& o) { o.preferences.appearance = dark ? Appearance::dark : Appearance::light; }),
          window(harness.app->root, {1280, 1800}) {
        app().shell.navigate(Section::home());
        window.draw();
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    static MailArchive seeded_store() {
        MailArchive store = memory_store();
        EXPECT_TRUE(seed_demo_data(store));
        return store;
    }
    AppParts& app() { return *harness.app; }
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    // Declared before window: members are built in this order, and window takes its root from
    // harness.app.
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(HomeWindow, WithoutAccountsOnlyTheHeaderAndTheConnectNoticeShow) {
    HomeWindow w(false);
    EXPECT_TRUE(w.window.find("home-notice-accounts"));
    EXPECT_FALSE(w.window.find("home-notice-accounts-dismiss"));
    EXPECT_FALSE(w.window.find("home-metric-unread"));
    EXPECT_FALSE(w.window.find("home-awaiting"));
    w.window.click("home-open-inbox");  // disabled
    EXPECT_EQ(w.app().section, Section::home());
    w.window.click("home-add-account");
    // Stops the test here if no sheet opened, since the next line dereferences it.
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(w.app().sheet->kind, SheetKind::Kind::AddAccount);
    w.keep_png("home-empty");
}

TEST(HomeWindow, FiguresRowsAndNoticeLeadWhereTheySay) {
    HomeWindow w(true);
    ASSERT_FALSE(w.app().home.awaiting.empty());
    EXPECT_TRUE(w.window.find("home-metric-today"));
    w.keep_png("home-light");
    // A copy, so the id stays valid whatever the click does to the awaiting list.
    const std::string first = w.app().home.awaiting.front().id;
    w.window.click("home-awaiting-" + first);
    EXPECT_EQ(w.app().section, Section::mailbox(MailboxScope::awaiting_reply()));
    // The list takes the request once it shows the message: it is selected alone.
    EXPECT_EQ(w.app().mailbox.selection.selected_ids, std::unordered_set<std::string>{first});
    struct Case {
        std::string id;
        Section target;
    };
    const std::vector<Case> cases{{"home-metric-unread", Section::inbox()},
                                  {"home-metric-awaiting", Section::mailbox(MailboxScope::awaiting_reply())},
                                  {"home-metric-tasks", Section::tasks()},
                                  {"home-account-" + w.app().accounts.front().id,
                                   Section::with_id(Section::Kind::Account, w.app().accounts.front().id)}};
    for (const Case& c : cases) {
        // Each click leaves home, so the next id exists only after going back and drawing again.
        w.app().shell.navigate(Section::home());
        w.window.draw();
        w.window.click(c.id);
        EXPECT_EQ(w.app().section, c.target) << c.id;
    }
}

TEST(HomeWindow, TheStyleNoticeIsDismissedForGood) {
    HomeWindow w(true, true);
    // Cleared behind the views' back, hence the explicit redraw before looking for the notice.
    w.app().style_profile.reset();
    w.app().shell.redraw();
    w.window.draw();
    ASSERT_TRUE(w.window.find("home-notice-style"));
    w.keep_png("home-dark");
    w.window.click("home-notice-style-dismiss");
    w.window.draw();
    EXPECT_FALSE(w.window.find("home-notice-style"));
    // The preference stores its own key, which differs from the notice's element id.
    const auto& dismissed = w.app().preferences.dismissed_notices;
    EXPECT_NE(std::find(dismissed.begin(), dismissed.end(), "home.hideAIBanner"), dismissed.end());
}

}  // namespace
}  // namespace quillery::test
