/*
 * Opens a dropdown in each direction and follows its panel through a 170 ms entrance, in which
 * opacity rises from 0 to 1 while a 6 pixel offset shrinks to nothing.
 */
#include "ui/dropdown.h"
#include "ui/menu.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

TEST(DropdownMotion, ThePanelFadesInWhileSlidingTowardsItsPlace) {
    for (const bool upward : {false, true}) {
        ThemedWidget w(false, [upward](qui::Window&) {
            Dropdown dropdown = new_dropdown("sort", "Ordina", std::nullopt, ButtonVariant::Secondary, ButtonSize::Small, false);
            dropdown.open_upward = upward;
            dropdown.menu = [](const DropdownStateHandle&, qui::Window&) {
                std::vector<qui::AnyElement> rows;
                rows.push_back(qui::into_element(menu_section_label("Ordina per")));
                return rows;
            };
            // The large top padding leaves room above the trigger for a panel that opens upward.
            return qui::into_element(qui::div().p(10).pt(upward ? 200 : 10).child(std::move(dropdown)));
        }, {400, 300});
        w.window().advance_clock(0ms);
        w.window().click("sort-trigger");
        qui::Element& panel = w.element("dropdown-panel");
        EXPECT_DOUBLE_EQ(panel.style().opacity, 0);
        w.window().advance_clock(85ms);
        // Half of 170 ms gives an eased progress of 0.875, which leaves 6 * 0.125 = 0.75 pixels to
        // travel: from above when opening downward, from below when opening upward. The panel is
        // looked up afresh because a frame may rebuild it.
        EXPECT_NEAR(w.element("dropdown-panel").style().opacity, 0.875, 1e-6);
        EXPECT_NEAR(w.element("dropdown-panel").style().transform.dy, (upward ? 6 : -6) * 0.125, 1e-6);
        w.window().advance_clock(85ms);
        EXPECT_DOUBLE_EQ(w.element("dropdown-panel").style().opacity, 1);
        EXPECT_DOUBLE_EQ(w.element("dropdown-panel").style().transform.dy, 0);
    }
}

}  // namespace
}  // namespace quillery::test
