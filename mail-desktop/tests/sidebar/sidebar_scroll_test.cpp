// The sidebar in windows too short for it: the wheel over it scrolls its list
// to the last row, in mail and settings mode (with an update offered), and
// the layout check finds nothing out of reach. Pictures of it scrolled to its
// end, in both appearances, in Italian and English.
#include "app/mail_app_options.h"
#include "i18n/translator.h"
#include "qui/layout_check.h"
#include "qui/platform_input.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Whether the element shows whole inside the scroll area.
bool shows_whole(qui::testing::TestWindow& window, const std::string& id, const std::string& scroller) {
    const qui::Element* element = window.find(id);
    const auto area = window.bounds(scroller);
    return element && area && area->adjusted(-0.5, -0.5, 0.5, 0.5).contains(element->bounds());
}

void wheel_to_end(qui::testing::TestWindow& window, const std::string& scroller) {
    qui::testing::PlatformInput input(window.window());
    for (int notch = 0; notch < 40; ++notch) input.wheel(input.centre_of(scroller), QPoint(0, -120));
}

struct Mode {
    const char* name;
    Section section;
    const char* scroller;
    const char* last_row;
};

class SidebarScroll : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { install_catalog(load_catalog("it")); }
};

TEST_P(SidebarScroll, TheWheelBringsTheLastRowIntoViewAtEverySize) {
    const Mode modes[] = {
        {"mail", Section::inbox(), "sidebar-scroll", "nav-agents"},
        {"settings", Section::settings(SettingsPage::General), "settings-scroll", "settings-Support"},
    };
    for (const QSize size : {QSize(1080, 640), QSize(1440, 900)}) {
        for (const Mode& mode : modes) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(mode.name) + (dark ? " dark " : " light ") + std::to_string(size.height()));
                SidebarWindow w(false, dark, [](MailAppOptions& o) { o.preferences.language = GetParam(); }, size);
                ASSERT_EQ(current_language(), GetParam());
                w.app().expanded_accounts.insert("a1");
                w.app().available_update = AvailableUpdate{"2.0", "", "https://esempio.it", std::nullopt};
                w.app().shell.navigate(mode.section);
                w.window.draw();
                if (size.height() == 640) {
                    EXPECT_FALSE(shows_whole(w.window, mode.last_row, mode.scroller)) << "the window is too short for the list";
                }
                wheel_to_end(w.window, mode.scroller);
                EXPECT_TRUE(shows_whole(w.window, mode.last_row, mode.scroller));
                const auto faults = qui::testing::check_layout(w.window.window());
                EXPECT_TRUE(faults.empty()) << qui::testing::describe(faults);
                if (size.height() == 640)
                    w.keep_png("sidebar-" + std::string(mode.name) + "-end-" + GetParam() + (dark ? "-dark" : "-light"));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SidebarScroll, ::testing::Values("it", "en"));

}  // namespace
}  // namespace quillery::test
