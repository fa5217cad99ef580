/*
 * Shows text elements in a test window and reads back how they were shaped: rows, size, displayed
 * string and the mapping between index and point. The tests get the shaped text through one
 * helper, which renders the window first. Sizes taken from the shaped text are then compared with
 * the bounds the layout gave the element, so the two must agree.
 */
#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// The id must name a Text. The result belongs to the element in the window, so it can be used only
// while the window lives, and each call renders again.
const ShapedText& shaped(TestWindow& t, const std::string& id) {
    t.render();  // text is finally shaped while painting
    auto* e = dynamic_cast<Text*>(t.find(id));
    EXPECT_NE(e, nullptr);
    return *e->shaped();
}

const QString kLong = "The quick brown fox jumps over the lazy dog while the cat watches from the fence";

// The height must follow the row count at 20 px a row, whatever number of rows the default font
// leads to. The width gets 1 px of tolerance.
TEST(Text, WrapsAtTheWidthOfItsParent) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().w(120).flex_col().text_size(14).line_height(LineHeight::px(20)).child(text(kLong).id("t")));
    }));
    const auto& s = shaped(t, "t");
    EXPECT_GT(s.row_count(), 2);
    EXPECT_DOUBLE_EQ(t.bounds("t")->height(), 20.0 * s.row_count());
    EXPECT_LE(s.size().width(), 121);
}

// truncate is set on the parent div and has to reach the text by inheritance. "Short" fits into
// 120 px and must stay as written.
TEST(Text, TruncateEndsWithEllipsisOnlyWhenSqueezed) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().flex_col().w(120)
                                .child(div().w_full().truncate().child(text(kLong).id("cut")))
                                .child(div().w_full().truncate().child(text("Short").id("short"))));
    }));
    // This result is read to the end before the helper is called again for the other text, which
    // renders anew.
    const auto& cut = shaped(t, "cut");
    EXPECT_TRUE(cut.display_text().endsWith(QChar(0x2026)));
    EXPECT_EQ(cut.row_count(), 1);
    EXPECT_LE(cut.size().width(), 120.5);
    EXPECT_EQ(shaped(t, "short").display_text(), "Short");
}

// Two rows of 18 px give 36. The text is doubled so that it surely needs more than two rows at 100
// px.
TEST(Text, LineClampKeepsTwoRows) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().w(100).flex_col().line_height(LineHeight::px(18)).child(text(kLong + kLong).id("t").line_clamp(2)));
    }));
    const auto& s = shaped(t, "t");
    EXPECT_EQ(s.row_count(), 2);
    EXPECT_TRUE(s.display_text().endsWith(QChar(0x2026)));
    EXPECT_DOUBLE_EQ(t.bounds("t")->height(), 36);
}

// The runs of 5, 1 and 5 characters cover the 11 of "Hello world". The red belongs to the last run
// alone, so the element's own style must still show the inherited blue.
TEST(Text, RunsAndInheritedStyleAndIndexMapping) {
    TextStyle bold;
    bold.font_weight = 700;
    TextStyle red;
    red.color = rgb(0xff0000);
    TestWindow t(view_of([&](Window&) {
        return into_element(div().text_color(rgb(0x0000ff)).text_size(20).whitespace_nowrap().child(
            styled_text("Hello world", {TextRun{5, bold}, TextRun{1, {}}, TextRun{5, red}}).id("t")));
    }));
    auto* e = dynamic_cast<Text*>(t.find("t"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text_style().color, rgb(0x0000ff));
    EXPECT_DOUBLE_EQ(e->text_style().font_size, 20);
    const auto& s = shaped(t, "t");
    const double x5 = s.position_for_index(5).x();
    EXPECT_GT(x5, 0);
    EXPECT_EQ(s.index_for_position(QPointF(x5 + 0.1, 5)), 5);
    // A point far to the right of the row maps to the end of the text, 11, which is one past the
    // last character.
    EXPECT_EQ(s.index_for_position(QPointF(1e6, 5)), 11);
}

TEST(Text, BundledFontLoadsAndShapes) {
    qui::testing::ensure_app();
    const int id = QFontDatabase::addApplicationFont(QUILLERY_TEST_FONT);
    // Qt returns -1 for a font it can't load, and the family lookup below needs a valid id.
    ASSERT_GE(id, 0);
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    TestWindow t(view_of([&](Window&) { return into_element(div().font_family(family).child(text("Quillery").id("t"))); }));
    // A width above 20 px shows that glyphs were really laid out for the word.
    EXPECT_GT(shaped(t, "t").size().width(), 20);
}

}  // namespace
