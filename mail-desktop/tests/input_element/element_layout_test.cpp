/*
 * Sets up a text input in an offscreen window and compares its geometry, and in the parameterized
 * suite its pixels, with positions recomputed from the shaped lines. Each test changes the model
 * through w.input and reads the result from the element of the latest draw. set_text and focus
 * render by themselves, while a changed selection needs w->draw() before the layout is read.
 * Horizontal expectations mostly come from x_of, so they hold for whatever font is in use;
 * vertical ones are multiples of a fixed row height.
 */
#include "field_fixture.h"

#include <QImage>
#include <cmath>

namespace quillery {
namespace {

using testing::FieldWindow;
using testing::x_of;

// Row height in pixels that the expectations assume: row n starts n * 20 below the top of the box.
constexpr double kLineHeight = 20;

TextInputOptions single_line() { return {.placeholder = "Cerca"}; }
// rows is a minimum height: three rows give 60 px even for one short line, and text that wraps
// further makes the box taller.
TextInputOptions multi_line(unsigned rows = 1) { return {.rows = rows, .multiline = true}; }

TEST(TextInputElementLayout, CaretSitsOnePixelIntoItsRowAtTheShapedPosition) {
    FieldWindow w(single_line());
    w.set_text("hello");
    // An empty range is a bare caret, which is why no selection rectangle is expected below.
    w.input->select_range(2, 2);
    w->draw();
    const QRectF box = w.bounds();
    EXPECT_DOUBLE_EQ(box.left(), testing::kFieldLeft);
    EXPECT_DOUBLE_EQ(box.height(), kLineHeight);
    const auto& layout = w.layout();
    ASSERT_TRUE(layout.caret);
    EXPECT_DOUBLE_EQ(layout.caret->left(), box.left() + x_of(layout, 0, 2));
    // Guards the comparison above, which would also hold if shaping put every offset at 0 and the
    // caret stuck to the left edge.
    EXPECT_GT(x_of(layout, 0, 2), 0);
    EXPECT_DOUBLE_EQ(layout.caret->top(), box.top() + 1);
    EXPECT_DOUBLE_EQ(layout.caret->width(), 1.5);
    // One pixel stays free above and below the caret: 20 - 2 = 18 px, starting at top + 1.
    EXPECT_DOUBLE_EQ(layout.caret->height(), kLineHeight - 2);
    EXPECT_TRUE(layout.selection_rects.empty());
    // What was laid out is stored in the input for pointer hits and the input method.
    ASSERT_EQ(w.input->last_layout.size(), 1u);
    EXPECT_EQ(w.input->last_layout[0].text, "hello");
    EXPECT_EQ(*w.input->last_bounds, box);
}

TEST(TextInputElementLayout, EmptyInputShowsThePlaceholderWithTheCaretAtItsStart) {
    FieldWindow w(single_line());
    const TextInputDisplay display = text_input_display(*w.input);
    EXPECT_EQ(display.text, "Cerca");
    EXPECT_TRUE(display.is_placeholder);
    // The layout holds a caret although nothing has focus yet; focus decides only whether it is
    // painted.
    ASSERT_TRUE(w.layout().caret);
    EXPECT_DOUBLE_EQ(w.layout().caret->left(), w.bounds().left());
    w.focus();
    w.save("field_placeholder_light");
    // Selecting all of nothing shows no highlight over the placeholder.
    w.input->select_all();
    w->draw();
    EXPECT_TRUE(w.layout().selection_rects.empty());
    // An empty masked input shows its placeholder in clear too.
    FieldWindow masked({.placeholder = "Password", .masked = true});
    EXPECT_EQ(text_input_display(*masked.input).text, "Password");
}

TEST(TextInputElementLayout, MaskedInputShowsOneBulletPerCharacterAndNoSelection) {
    FieldWindow w({.masked = true});
    w.set_text("abc");
    // Model offsets count bytes of the real text. A bullet takes three bytes in UTF-8, so caret 2
    // in "abc" becomes offset 2 * 3 = 6 in the displayed line.
    w.input->select_range(2, 2);
    w->draw();
    const auto& layout = w.layout();
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, "\u2022\u2022\u2022");
    ASSERT_TRUE(layout.caret);
    // After the second bullet, which is six bytes into the bullet text.
    EXPECT_DOUBLE_EQ(layout.caret->left(), w.bounds().left() + x_of(layout, 0, 6));
    EXPECT_GT(x_of(layout, 0, 6), x_of(layout, 0, 3));
    w.focus();
    w.save("field_masked_light");
    w.input->select_all();
    w->draw();
    EXPECT_TRUE(w.layout().selection_rects.empty());
    // Characters, not grapheme clusters: "e" with a combining accent is two bullets.
    w.set_text("e\u0301\xF0\x9F\x98\x80");
    // The text has 1 + 2 + 4 = 7 bytes but three code points: the letter, the accent and the
    // emoji.
    EXPECT_EQ(w.layout().lines[0].text, "\u2022\u2022\u2022");
}

TEST(TextInputElementLayout, SingleLineInputScrollsToKeepTheCaretTwoPixelsInsideItsRightEdge) {
    FieldWindow w(single_line(), 120);
    w.set_text("short");
    EXPECT_EQ(w.input->scroll_x, 0);
    // Sixty letters are far wider than the 120 px box, and the caret stands after the last one.
    w.set_text(std::string(60, 'm'));
    const QRectF box = w.bounds();
    const auto& layout = w.layout();
    ASSERT_TRUE(layout.caret);
    EXPECT_GT(w.input->scroll_x, 0);
    EXPECT_NEAR(layout.caret->left(), box.right() - 2, 1e-6);
    // The scroll is the caret's x in the text less the visible width without its 2 px margin. If
    // the letters measured 600 px, it would be 600 - 118 = 482.
    EXPECT_NEAR(w.input->scroll_x, x_of(layout, 0, 60) - (box.width() - 2), 1e-6);
    // The text's origin moves left by the scroll, so an x inside the text plus origin_x gives the
    // window position.
    EXPECT_DOUBLE_EQ(layout.origin_x, box.left() - w.input->scroll_x);
    // Moving the caret into view keeps the scroll; Home scrolls back to 0.
    const float scrolled = w.input->scroll_x;
    // One letter back, the caret is still inside the box, so the scroll must not follow it.
    w.input->left();
    w->draw();
    EXPECT_EQ(w.input->scroll_x, scrolled);
    w.input->home();
    w->draw();
    EXPECT_EQ(w.input->scroll_x, 0);
    EXPECT_DOUBLE_EQ(w.layout().caret->left(), box.left());
}

TEST(TextInputElementLayout, MultiLineInputTakesItsRowsAndGrowsWithWrappedText) {
    FieldWindow w(multi_line(3), 160);
    w.set_text("short");
    EXPECT_DOUBLE_EQ(w.bounds().height(), 3 * kLineHeight);
    // content_height also counts the minimum rows: 60 here, though the text fills only 20.
    EXPECT_EQ(w.input->content_height, 3 * kLineHeight);
    std::string text = "word";
    // Where a line wraps depends on the font, so words are added one at a time until the fourth
    // row appears. A short word adds at most one row, hence exactly 4 afterwards.
    while (true) {
        w.set_text(text);
        if (w.layout().lines[0].rows >= 4) break;
        text += " word";
        // Ends the test instead of looping forever if the text never wraps to four rows.
        ASSERT_LT(text.size(), 400u);
    }
    EXPECT_EQ(w.layout().lines[0].rows, 4u);
    EXPECT_DOUBLE_EQ(w.bounds().height(), 4 * kLineHeight);
    EXPECT_EQ(w.input->content_height, 4 * kLineHeight);
    EXPECT_EQ(w.input->scroll_x, 0);
    // A caret on the last wrapped row sits on that row.
    EXPECT_DOUBLE_EQ(w.layout().caret->top(), w.bounds().top() + 3 * kLineHeight + 1);
}

TEST(TextInputElementLayout, SelectionAcrossALineBreakIsSixPixelsLongerOnTheFirstLine) {
    FieldWindow w(multi_line(), 300);
    w.set_text("hello\nworld");
    // "world" starts at byte 6, so 2 to 8 covers bytes 2 to 5 and the break on the first line, and
    // bytes 0 to 2 on the second.
    w.input->select_range(2, 8);
    // Renders as well, so the new selection is laid out without a separate draw.
    w.focus();
    const auto& layout = w.layout();
    ASSERT_EQ(layout.lines.size(), 2u);
    ASSERT_EQ(layout.selection_rects.size(), 2u);
    const QRectF box = w.bounds();
    const QRectF first = layout.selection_rects[0], second = layout.selection_rects[1];
    EXPECT_DOUBLE_EQ(first.left(), box.left() + x_of(layout, 0, 2));
    EXPECT_DOUBLE_EQ(first.width(), x_of(layout, 0, 5) + 6 - x_of(layout, 0, 2));
    EXPECT_DOUBLE_EQ(first.top(), box.top());
    EXPECT_DOUBLE_EQ(first.height(), kLineHeight);
    EXPECT_DOUBLE_EQ(second.left(), box.left());
    EXPECT_DOUBLE_EQ(second.width(), x_of(layout, 1, 2));
    EXPECT_DOUBLE_EQ(second.top(), box.top() + kLineHeight);

    // A whole line with its break: one rectangle 6 px longer than the text.
    w.input->select_range(0, 6);
    w->draw();
    ASSERT_EQ(w.layout().selection_rects.size(), 1u);
    EXPECT_DOUBLE_EQ(w.layout().selection_rects[0].width(), x_of(w.layout(), 0, 5) + 6);
    // Only the break of an empty line: a 6 px rectangle on that line.
    w.set_text("a\n\nb");
    // The lines start at bytes 0, 2 and 3, so 2 to 3 is just the second break.
    w.input->select_range(2, 3);
    w->draw();
    ASSERT_EQ(w.layout().selection_rects.size(), 1u);
    EXPECT_DOUBLE_EQ(w.layout().selection_rects[0].width(), 6);
    // box was read before the text changed; the field is placed by its top, so growing to three
    // lines leaves box.top() valid.
    EXPECT_DOUBLE_EQ(w.layout().selection_rects[0].top(), box.top() + kLineHeight);
}

TEST(TextInputElementLayout, SelectionOverWrappedRowsFillsTheRowsBetween) {
    FieldWindow w(multi_line(), 120);
    std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    w.set_text(text);
    const auto& lines = w.layout().lines;
    // At least three rows are needed so that one full-width row lies between the first and the
    // last.
    ASSERT_GE(lines[0].rows, 3u);
    w.input->select_range(1, text.size() - 1);
    w->draw();
    // Read again after the draw, since the selection rectangles belong to the new layout.
    const auto& layout = w.layout();
    const QRectF box = w.bounds();
    const std::size_t rows = layout.lines[0].rows;
    ASSERT_EQ(layout.selection_rects.size(), rows);
    EXPECT_DOUBLE_EQ(layout.selection_rects.front().left(), box.left() + x_of(layout, 0, 1));
    EXPECT_DOUBLE_EQ(layout.selection_rects.front().right(), box.right());
    for (std::size_t row = 1; row + 1 < rows; ++row)
        EXPECT_EQ(layout.selection_rects[row], QRectF(box.left(), box.top() + static_cast<double>(row) * kLineHeight, box.width(), kLineHeight));
    EXPECT_DOUBLE_EQ(layout.selection_rects.back().left(), box.left());
    // For a wrapped line x_of is measured within the offset's own row, so it is directly the width
    // of the last rectangle.
    EXPECT_DOUBLE_EQ(layout.selection_rects.back().width(), x_of(layout, 0, text.size() - 1));
    EXPECT_DOUBLE_EQ(layout.selection_rects.back().top(), box.top() + static_cast<double>(rows - 1) * kLineHeight);
}

TEST(TextInputElementLayout, CompositionIsUnderlinedOnItsLineOnly) {
    FieldWindow w(multi_line(), 300);
    w.set_text("ab\ncdef");
    // The second line starts at byte 3, so the marked bytes 4 to 6 are "de"; in clear text the
    // display keeps the model's range.
    w.input->marked_range = ByteRange{4, 6};
    const TextInputDisplay display = text_input_display(*w.input);
    ASSERT_TRUE(display.marked);
    EXPECT_EQ(*display.marked, (ByteRange{4, 6}));
    // Masked inputs underline the bullets of the composed characters.
    FieldWindow masked({.masked = true});
    masked.set_text("x\xC3\xA9y");
    masked.input->marked_range = ByteRange{1, 3};
    // The accented letter is the second character, so bytes 1 to 3 of the text become the second
    // bullet, bytes 3 to 6.
    EXPECT_EQ(*text_input_display(*masked.input).marked, (ByteRange{3, 6}));
}

// Pixels: the highlight and the caret show only while the input has focus.
class TextInputElementPaint : public ::testing::TestWithParam<bool> {};

TEST_P(TextInputElementPaint, HighlightAndCaretOnlyWhileFocused) {
    const bool dark = GetParam();
    FieldWindow w(single_line(), 300, dark);
    // The selected bytes 2 to 9 are all spaces, so the middle of the rectangle shows pure
    // highlight and no glyph.
    w.set_text("a          b");
    w.input->select_range(2, 9);
    w->draw();
    // The rectangle is in the layout even without focus, which lets the same pixel be compared
    // before and after focusing.
    const QRectF rect = w.layout().selection_rects.at(0);
    const QPoint inside = rect.center().toPoint();
    const QColor background = current_theme().background.to_qcolor();
    QImage unfocused = w->render();
    EXPECT_EQ(unfocused.pixelColor(inside).rgb(), background.rgb());

    w.focus();
    const QImage focused = w->render();
    const QColor highlight = focused.pixelColor(inside);
    EXPECT_NE(highlight.rgb(), background.rgb());
    // The accent at 22 % over the background.
    const QColor accent = current_theme().accent.to_qcolor();
    const double alpha = 0.22 * accent.alphaF();
    // Plain alpha blending per channel: an opaque accent of 0.2 on a background of 1.0 gives 0.78
    // + 0.044 = 0.824. The tolerance absorbs rounding to 8-bit colour.
    EXPECT_NEAR(highlight.redF(), background.redF() * (1 - alpha) + accent.redF() * alpha, 0.02);
    EXPECT_NEAR(highlight.blueF(), background.blueF() * (1 - alpha) + accent.blueF() * alpha, 0.02);
    w.save(dark ? "field_selection_dark" : "field_selection_light");

    w.input->select_range(12, 12);
    w->draw();
    const QRectF caret = *w.layout().caret;
    // The caret may start at a fraction of a pixel. Rounding up picks a column it covers well:
    // from 52.3 it reaches 53.8, so column 53 is covered by 0.8.
    const QPoint on_caret(static_cast<int>(std::ceil(caret.left())), static_cast<int>(caret.center().y()));
    EXPECT_NE(w->render().pixelColor(on_caret).rgb(), background.rgb());
    w.window().blur();
    EXPECT_EQ(w->render().pixelColor(on_caret).rgb(), background.rgb());
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, TextInputElementPaint, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "dark" : "light"; });

}  // namespace
}  // namespace quillery
