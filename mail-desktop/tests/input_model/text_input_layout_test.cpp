/*
 * Tests the parts of TextInput that depend on a layout: moving up and down between rows and
 * turning a point into a text offset. No element is drawn here, so lay_out() shapes the text and
 * fills last_layout and last_bounds itself. It has to be called again after the text changes,
 * because the input reads whatever was stored last. Expected offsets are exact where line ends or
 * shaped positions fix them, and bounds where they depend on the font.
 */
#include "input_fixture.h"

#include <QString>

namespace quillery {
namespace {

using testing::InputTest;

// Lays the display text out the way the element does: one shaped line per
// source line, wrapped at `wrap_width` when given.
void lay_out(TextInput& input, const std::string& display, QRectF bounds, std::optional<double> wrap_width = {}) {
    qui::ResolvedTextStyle style;
    style.font_size = input.font_size;
    style.line_height = input.line_height;
    input.last_layout.clear();
    std::size_t begin = 0;
    // Stops after the piece that reaches the end of the text, so an empty text or a closing line
    // break still yields a last, empty line.
    for (;;) {
        // Without a further line break, find returns npos, which min turns into the text size.
        const std::size_t end = std::min(display.find('\n', begin), display.size());
        LaidOutLine line;
        line.text = display.substr(begin, end - begin);
        qui::ShapedText::Options options;
        options.wrap_width = wrap_width;
        line.shaped = qui::ShapedText::shape(QString::fromStdString(line.text), style, {}, options);
        // An empty line must still take up one row.
        line.rows = static_cast<std::size_t>(std::max(1, line.shaped.row_count()));
        line.width = line.shaped.size().width();
        input.last_layout.push_back(std::move(line));
        if (end == display.size()) break;
        begin = end + 1;
    }
    input.last_bounds = bounds;
}

// Spans x from 10 to 310 and y from 30 to 90; points outside it test the clamping.
const QRectF kBounds(10, 30, 300, 60);

TEST_F(InputTest, UpAndDownMoveBetweenLines) {
    TextInput& input = make("abcd\nabcd\nabcd", {.multiline = true});
    lay_out(input, input.text(), kBounds);
    input.move_to(2);
    // Each line takes 5 bytes with its break, so column 2 is offset 2, 7 and 12.
    input.down();
    EXPECT_EQ(input.caret(), 7u);
    input.down();
    EXPECT_EQ(input.caret(), 12u);
    input.down();  // below the last line: the end
    EXPECT_EQ(input.caret(), 14u);
    input.move_to(7);
    input.up();
    EXPECT_EQ(input.caret(), 2u);
    input.up();  // above the first row: the start
    EXPECT_EQ(input.caret(), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, UpAndDownWalkTheRowsOfAWrappedLine) {
    const std::string text = "one two three four five six seven eight nine ten";
    TextInput& input = make(text + "\nlast", {.multiline = true});
    lay_out(input, input.text(), kBounds, 60);
    // The walk needs rows inside the first line; with fewer, down would leave that line at once.
    ASSERT_GT(input.last_layout[0].rows, 2u);
    input.move_to(0);
    input.down();
    EXPECT_GT(input.caret(), 0u);
    EXPECT_LT(input.caret(), text.size());
    input.doc_end();
    input.up();
    EXPECT_LE(input.caret(), text.size());
    // Up from "last" must reach the final row of the wrapped line, not its first one.
    EXPECT_GT(input.caret(), text.size() / 2);
}

TEST_F(InputTest, VerticalMovesNeedALayoutAndNeverExtendTheSelection) {
    TextInput& input = make("ab\ncd", {.multiline = true});
    input.move_to(1);
    // Nothing has been laid out yet, so there are no rows to move between and the caret stays.
    input.down();
    EXPECT_EQ(input.caret(), 1u);
    lay_out(input, input.text(), kBounds);
    input.select_range(0, 2);
    input.down();
    EXPECT_TRUE(input.selected_range.empty());
}

TEST_F(InputTest, IndexForPointWalksTheLaidOutLines) {
    TextInput& input = make("abc\ndef", {.multiline = true});
    EXPECT_EQ(input.index_for_point({20, 40}), 0u);  // nothing laid out yet
    lay_out(input, input.text(), kBounds);
    EXPECT_EQ(input.index_for_point({20, 10}), 0u);    // above
    EXPECT_EQ(input.index_for_point({5, 35}), 0u);     // left of the first line
    EXPECT_EQ(input.index_for_point({290, 35}), 3u);   // right of the first line
    EXPECT_EQ(input.index_for_point({290, 55}), 7u);   // right of the second line
    EXPECT_EQ(input.index_for_point({5, 55}), 4u);
    EXPECT_EQ(input.index_for_point({20, 200}), 7u);   // below
}

TEST_F(InputTest, IndexForPointInAMaskedInputCountsBullets) {
    TextInput& input = make("a\xC3\xA9z", {.masked = true});  // three characters, four bytes
    const std::string bullets = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
    lay_out(input, bullets, kBounds);
    // Bullets take three bytes each, so display offset 6 follows the second one. In the text, two
    // characters end at byte 3, because "é" takes two.
    const QPointF after_second = input.last_layout[0].position_for_offset(6);
    EXPECT_EQ(input.index_for_point({kBounds.left() + after_second.x() - 1, 35}), 3u);  // right half of bullet 2
    EXPECT_EQ(input.index_for_point({kBounds.right() - 1, 35}), 4u);
}

TEST_F(InputTest, IndexForPointAddsTheHorizontalScroll) {
    TextInput& input = make("abcdefghij");
    lay_out(input, input.text(), kBounds);
    const double x5 = input.last_layout[0].position_for_offset(5).x();
    // With the text scrolled by the x of offset 5, a point at the left edge must hit that offset
    // and not 0.
    input.scroll_x = static_cast<float>(x5);
    EXPECT_EQ(input.index_for_point({kBounds.left() + 0.2, 35}), 5u);
}

}  // namespace
}  // namespace quillery
