#include "app/update_checks.h"
#include "qui/testing.h"
#include "shell_fixture.h"
#include "updates/updater.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

struct SheetWindow {
    explicit SheetWindow(bool dark, std::function<void(MailAppOptions&)> adjust = nullptr)
        : harness(true, std::nullopt,
                  [this, dark, adjust](MailAppOptions& o) {
                      o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
                      o.executor.thread = harness.manual.held_thread();  // the demo's download waits
                      if (adjust) adjust(o);
                  }),
          window(harness.app, QSize(1280, 860)) {
        harness.settle();
        harness.app->open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
        window.draw();
    }
    MailApp& app() { return *harness.app; }
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    ShellHarness harness;
    qui::testing::TestWindow window;
};

TEST(ChangelogSheet, ShowsTheOfferAndEveryReleaseInLightAndDark) {
    for (bool dark : {false, true}) {
        SheetWindow w(dark);
        EXPECT_TRUE(w.window.find("changelog-close"));
        EXPECT_TRUE(w.window.find("changelog-scroll"));
        EXPECT_TRUE(w.window.find("changelog-offer"));
        EXPECT_TRUE(w.window.find("changelog-install"));
        EXPECT_TRUE(w.window.find("changelog-release-1.0.1"));
        EXPECT_TRUE(w.window.find("changelog-release-1.0"));
        const auto sheet = w.window.bounds("sheet");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->width(), 560);
        w.keep_png(std::string("changelog-sheet-") + (dark ? "dark" : "light"));
    }
}

TEST(ChangelogSheet, WithoutAnOfferOnlyTheReleasesShow) {
    SheetWindow w(false, [](MailAppOptions& o) { o.is_demo = false; });
    EXPECT_FALSE(w.window.find("changelog-offer"));
    EXPECT_TRUE(w.window.find("changelog-release-1.0.1"));
    w.window.click("changelog-close");
    EXPECT_FALSE(w.app().sheet);
}

TEST(ChangelogSheet, InstallClosesTheSheetAndIsDisabledWhileDownloading) {
    SheetWindow w(false);
    w.window.click("changelog-install");
    EXPECT_FALSE(w.app().sheet);
    ASSERT_TRUE(w.app().update_phase.downloading());
    w.app().open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
    w.window.draw();
    w.window.click("changelog-install");
    EXPECT_TRUE(w.app().sheet);  // a disabled button ignores the click
    EXPECT_TRUE(w.app().update_phase.downloading());
    w.keep_png("changelog-sheet-downloading");
}

TEST(ChangelogSheet, AFinishedDownloadIsAnnouncedAndTheButtonRestarts) {
    for (bool dark : {false, true}) {
        SheetWindow w(dark);
        w.window.click("changelog-install");
        finish_package_job(w.app(), PreparedUpdate{"1.1", std::nullopt, {}});
        w.window.draw();
        ASSERT_TRUE(w.window.find("toast"));
        EXPECT_EQ(w.app().toast->text, "Quillery 1.1 è pronto: riavvia per completare l'aggiornamento.");
        w.app().open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
        w.window.draw();
        EXPECT_EQ(update_action_label(w.app()), "Riavvia ora");
        w.keep_png(std::string("changelog-ready-toast-") + (dark ? "dark" : "light"));
    }
}

}  // namespace
}  // namespace quillery::test
