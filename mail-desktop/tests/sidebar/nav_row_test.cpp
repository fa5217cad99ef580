/*
 * Checks a single sidebar row by itself: the wording of its count, the state it keeps for
 * selection and hovering, and how it fits a long label. RowWindow draws nav_row from fields that a
 * test can change; after a change the test calls notify() and draw() so that the row is built
 * anew. motion_state_for then gives access to the state kept under the row's id, where the
 * recorded instants can be read.
 */
#include "sidebar/nav_row.h"

#include "qui/testing.h"
#include "qui/text.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(NavRow, CountReadsItsDigitsBelowAThousandAndNineHundredNinetyNinePlusFromThere) {
    const std::vector<std::pair<std::uint64_t, const char*>> cases{{7, "7"}, {999, "999"}, {1000, "999+"}, {123456, "999+"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(nav_count_text(count).toStdString(), text) << count;
}

// One row drawn in a window of its own, the selected flag and count chosen by the test.
struct RowWindow {
    RowWindow(bool selected_first, std::uint64_t count_shown = 0, QString text = QStringLiteral("In arrivo"))
        : selected(selected_first), count(count_shown), label(std::move(text)) {
        window.window().notify();
        window.draw();
    }
    // These three fields stand before window because members are built in declaration order and
    // the window's view reads them; a drawing made while the window is built finds them set.
    bool selected;
    std::uint64_t count;
    QString label;
    // The view captures this and reads the fields whenever it runs, so a RowWindow has to stay
    // where it was built.
    qui::testing::TestWindow window{qui::testing::view_of([this](qui::Window& w) {
                                        return qui::into_element(qui::div().w(240).flex().flex_col().child(
                                            nav_row(w, "row", label, std::string("tray"), count, selected, std::nullopt)));
                                    }),
                                    QSize(240, 60)};
    std::shared_ptr<Hover> state() { return motion_state_for(window.window(), "row"); }
};

TEST(NavRow, ARowSelectedWhenFirstDrawnShowsItsSurfaceWithoutAnInstant) {
    RowWindow row(true);
    EXPECT_EQ(row.state()->selected, std::optional<bool>(true));
    // A row that starts out selected has no earlier look to change from, so no instant is
    // recorded.
    EXPECT_FALSE(row.state()->selected_at);
    row.selected = false;
    row.window.window().notify();
    row.window.draw();
    EXPECT_TRUE(row.state()->selected_at);  // a change after the first drawing is timed
}

TEST(NavRow, TheSameHoverFlagTwiceChangesNothingAndAskNoRedraw) {
    RowWindow row(false);
    auto state = row.state();
    update_hover_state(*state, true);
    const auto entered = state->hovered_at;
    // Drawing clears the redraw request left by the first hover, so the clean window below can be
    // credited to the repeated flag.
    row.window.draw();
    update_hover_state(*state, true);
    EXPECT_EQ(state->hovered_at, entered);
    EXPECT_FALSE(row.window.window().is_dirty());
    update_hover_state(*state, false);
    EXPECT_TRUE(state->unhovered_at);
    EXPECT_TRUE(row.window.window().is_dirty());
}

TEST(NavRow, ALongLabelIsCutAndTheCountStaysInsideTheRow) {
    // 200 letters can't fit in a row 240 wide, so the label has to give way to the count.
    RowWindow row(false, 1000, QString(200, QChar('x')));
    const QRectF frame = *row.window.bounds("row");
    qui::Element* element = row.window.find("row");
    ASSERT_TRUE(element);
    // The last child is the count; it ends inside the row's padding.
    const qui::Element& count = *element->child_elements().back();
    const auto* text = dynamic_cast<const qui::Text*>(&count);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->content().toStdString(), "999+");
    EXPECT_LE(count.bounds().right(), frame.right() - 11);
}

}  // namespace
}  // namespace quillery::test
