// Text in measured lines: broken at break opportunities first, a stretch
// without any cut where it no longer fits, piles of marks kept to a bounded
// cost, and only the lines near the visible part shaped.
#include "qui/testing.h"
#include "qui/text.h"
#include "qui/text_lines.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace qui;

namespace {

// The application must exist before a font is loaded. The family is kept in a static, so the font
// file is loaded once for all the tests here.
ResolvedTextStyle bundled_style() {
    qui::testing::ensure_app();
    static const QString family = qui::testing::font_family_from(QUILLERY_TEST_FONT);
    ResolvedTextStyle style;
    style.font_family = family;
    style.font_size = 14;
    style.line_height = 20;
    return style;
}

// Runs the steps in their order: analyse the text, measure it in the style, then break it into
// lines. Without a width only hard breaks end a line.
std::shared_ptr<LineLayout> lines_of(const QString& text, std::optional<double> width) {
    const ResolvedTextStyle style = bundled_style();
    return LineLayout::lay_out(MeasuredText::of(TextAnalysis::of(text), style, {}), style, {}, width);
}

// A line holds start and end positions in the whole text, with end not included.
QString line_text(const LineLayout& layout, const LineLayout::Line& line) {
    return layout.text().mid(line.start, line.end - line.start);
}

QString repeated(const QString& piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Checks three things for the lines of each text: they fit the width, they join up to the
// original, and a cut inside a word comes as late as possible.
TEST(MeasuredLines, BreakOpportunitiesComeFirstAndAWordTooLongIsCutWhereItNoLongerFits) {
    struct Case {
        const char* name;
        QString text;
        bool ends_at_spaces;  // every line but the last ends after white space
    };
    // 5200 letters in a row, far wider than a line and without a place to break.
    const QString letters = repeated("abcdefghijklmnopqrstuvwxyz", 200);
    const std::vector<Case> cases = {
        {"words", repeated("alpha beta gamma delta ", 80), true},
        {"no break opportunity", letters, false},
        {"a long word after short ones", "one two " + letters, false},
        {"ideographs", repeated(QString::fromUtf8("中文字符测试"), 100), false},
    };
    constexpr double kWidth = 180;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = lines_of(c.text, kWidth);
        const auto& lines = layout->lines();
        // Fatal, because with fewer lines the loops below would have little or nothing to test.
        ASSERT_GT(lines.size(), 2u);
        QString joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QString text = line_text(*layout, lines[i]);
            joined += text;
            // Half a pixel is allowed for rounding; the test for late cuts below uses the same
            // limit.
            EXPECT_LE(lines[i].width, kWidth + 0.5) << i;
            if (c.ends_at_spaces && i + 1 < lines.size()) {
                EXPECT_TRUE(text.endsWith(' ')) << i;
            }
        }
        // Nothing may be lost, doubled or trimmed, and that includes the spaces at the ends of
        // lines.
        EXPECT_EQ(joined, c.text);
        // A line cut inside a word could not have taken the next character too.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            // A line that ends in a space was broken at an opportunity and may well have room
            // left, as the next word didn't fit whole.
            if (line_text(*layout, lines[i]).endsWith(' ')) continue;
            const QString next = layout->text().mid(lines[i + 1].start, 1);
            const double advance = QFontMetricsF(font_for(bundled_style())).horizontalAdvance(next);
            // With a next character 8 px wide, a line of 175 passes, since 183 is over 180.5,
            // while one of 170 would have been cut too early.
            EXPECT_GT(lines[i].width + advance, kWidth + 0.5) << i;
        }
    }
    // The long word starts a line of its own, after the short words.
    const auto after_words = lines_of("one two " + letters, kWidth);
    EXPECT_EQ(line_text(*after_words, after_words->lines()[0]), "one two ");
}

// Compares the two ways of shaping with each other instead of with fixed counts, for the awkward
// inputs: a break at the end, breaks at the start and an empty text.
TEST(MeasuredLines, HardBreaksGiveTheRowsQtGives) {
    for (const QString& text : {QString("a\nb\n"), QString("\n\nc"), QString(""), QString("one line")}) {
        SCOPED_TRACE(text.toStdString());
        ShapedText::Options exact, measured;
        // The one setting in which the two sets of options differ.
        measured.measured_lines = true;
        const ResolvedTextStyle style = bundled_style();
        EXPECT_EQ(ShapedText::shape(text, style, {}, measured).row_count(),
                  ShapedText::shape(text, style, {}, exact).row_count());
    }
}

TEST(MeasuredLines, EveryLineDrawsItsTextWhateverEndsTheLineBeforeABreak) {
    // Line breaks after a number, a number and a space, a currency sign and a word.
    const QString cases[] = {
        QString::fromUtf8("Ordine n. 30-118274\nConsegna prevista giovedì"),
        "Product 1\nx 1.99",
        "Total 12\nmore text\nand more",
        "Cell 5\nnext line",
        "12 \nafter a space",
        QString::fromUtf8("45,00 €\nIVA inclusa"),
        "Alpha\nbeta",
    };
    const ResolvedTextStyle style = bundled_style();
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // Once without wrapping and once with a width none of these lines reaches, so the row
        // count below depends on the hard breaks alone.
        for (const std::optional<double> width : {std::optional<double>(), std::optional<double>(400)}) {
            ShapedText::Options options;
            options.measured_lines = true;
            options.wrap_width = width;
            const ShapedText shaped = ShapedText::shape(text, style, {}, options);
            EXPECT_EQ(shaped.row_count(), static_cast<int>(text.count('\n')) + 1);
            // The breaks themselves aren't drawn. They are taken out of the expected text, and the
            // line separators that may stand for them out of the drawn one.
            QString expected = text;
            expected.remove('\n');
            QString drawn = shaped.drawn_text();
            drawn.remove(QChar::LineSeparator);
            EXPECT_EQ(drawn, expected);
        }
    }
}

// Line breaking relies on measured widths, while drawing uses shaped ones. Too large a gap would
// make lines overrun or break early.
TEST(MeasuredLines, MeasuredWidthsStayCloseToShapedOnes) {
    const ResolvedTextStyle style = bundled_style();
    // Holds pairs that fonts often kern, as in "AVATAR", and letters they often join, as in
    // "office", where the two widths are most likely to differ.
    const QString text = "The quick brown fox jumps over the lazy dog, while Wavy AVATAR types office effects.";
    const auto layout = lines_of(text, std::nullopt);
    ASSERT_EQ(layout->lines().size(), 1u);
    const double shaped = layout->shaped_line(0).naturalTextWidth();
    EXPECT_NEAR(layout->lines()[0].width, shaped, shaped * 0.03);
}

TEST(MeasuredLines, APileOfMarksCostsABoundedAmount) {
    QString text = "a";
    // Cycles through the combining marks U+0300 to U+036F. The marks take positions 1 to 5000, so
    // " next" starts at 5001.
    for (int i = 0; i < 5000; ++i) text += QChar(0x0300 + i % 0x70);
    text += " next";
    const auto analysis = TextAnalysis::of(text);
    ASSERT_EQ(analysis->hidden_marks().size(), 1u);
    // The hidden range is half open: the first kMaxMarks marks after the "a" stay, the rest up to
    // 5001 are left out.
    EXPECT_EQ(analysis->hidden_marks()[0], std::make_pair(1 + TextAnalysis::kMaxMarks, 5001));
    const auto layout = lines_of(text, std::nullopt);
    const QTextLine drawn = layout->shaped_line(0);
    // What is left to draw is the "a", the kept marks and the five characters of " next", with one
    // to spare.
    EXPECT_LE(drawn.textLength(), 1 + TextAnalysis::kMaxMarks + 6);
    // Positions past the pile still map to the text as written.
    const double after = layout->cursor_x(0, 5002);
    // Position 5002 is the "n". The small step to the right moves the point off the edge and into
    // the letter.
    EXPECT_EQ(layout->index_at(0, after + 0.1), 5002);
}

TEST(MeasuredLines, OnlyTheLinesNearTheVisiblePartAreShaped) {
    const auto layout = lines_of(repeated("a line of its own\n", 1000), std::nullopt);
    // The text ends in a break, which opens one more, empty line after the thousand.
    ASSERT_EQ(layout->lines().size(), 1001u);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // The text is shifted up by 10000 px, which is 500 rows of 20 px, and the visible part is 220
    // px tall, or 11 rows.
    QPainter painter(&image);
    // Rows 500 to 510 of 20 px are visible.
    layout->paint(painter, QPointF(0, -10000), 400, TextAlign::Left, 20, QRectF(0, 0, 400, 220));
    EXPECT_GE(layout->shaped_line_count(), 11u);
    // Some lines around the visible part may be shaped ahead, but the number must not grow with
    // the 1001 lines of the text.
    EXPECT_LE(layout->shaped_line_count(), 40u);
}

// Takes one text of 6200 characters through three uses: clamped to two rows, cut to a single row,
// and wrapped in full for hit testing.
TEST(MeasuredLines, ClampsEllipsesAndHitsInALongText) {
    const ResolvedTextStyle style = bundled_style();
    const QString text = repeated("many words in a long paragraph ", 200);
    ShapedText::Options clamp;
    clamp.wrap_width = 150;
    clamp.max_lines = 2;
    clamp.ellipsis = true;
    const ShapedText clamped = ShapedText::shape(text, style, {}, clamp);
    EXPECT_EQ(clamped.row_count(), 2);
    EXPECT_TRUE(clamped.truncated());
    EXPECT_TRUE(clamped.display_text().endsWith(QChar(0x2026)));
    EXPECT_DOUBLE_EQ(clamped.size().height(), 40);

    ShapedText::Options cut;
    // A clip width without a wrap width keeps the text on one row and shortens it to fit.
    cut.clip_width = 120;
    cut.ellipsis = true;
    const ShapedText one_line = ShapedText::shape(text, style, {}, cut);
    EXPECT_EQ(one_line.row_count(), 1);
    EXPECT_LE(one_line.size().width(), 120.5);

    ShapedText::Options wrap;
    wrap.wrap_width = 150;
    const ShapedText wrapped = ShapedText::shape(text, style, {}, wrap);
    for (const int index : {0, 7, 100, 1234, 6000}) {
        // Goes from index to point and back. The offset puts the point just inside the character
        // and its row, away from the edges shared with its neighbours.
        const QPointF at = wrapped.position_for_index(index);
        EXPECT_EQ(wrapped.index_for_position(at + QPointF(0.1, 1)), index) << index;
    }
}

}  // namespace

TEST(MeasuredLines, ARangeHasABoxOnEachRowItReachesWhereTheRowIsDrawn) {
    const ResolvedTextStyle style = bundled_style();
    const QString text = "one two three four five six seven eight nine ten";
    // Both ways of shaping must give the same kind of boxes, so the expected values come from the
    // shaped text's own positions and not from fixed numbers.
    for (const bool measured : {false, true}) {
        SCOPED_TRACE(measured ? "measured lines" : "shaped by Qt");
        ShapedText::Options options;
        options.wrap_width = 120;
        options.measured_lines = measured;
        const ShapedText shaped = ShapedText::shape(text, style, {}, options);
        ASSERT_GE(shaped.row_count(), 2);
        // Searches for the first index that isn't on the top row, which is where the second row
        // starts. The assertion above guarantees that there is one, so the search ends.
        int second_row = 0;
        while (shaped.position_for_index(second_row).y() == 0) ++second_row;
        const auto x = [&](int index) { return shaped.position_for_index(index).x(); };

        // Positions 4 to 7 are the word "two" on the first row, so one box of the full 20 px line
        // height is due.
        const auto one_row = shaped.range_rects(4, 7, 120, TextAlign::Left);
        ASSERT_EQ(one_row.size(), 1u);
        EXPECT_EQ(one_row[0], QRectF(QPointF(x(4), 0), QPointF(x(7), 20)));

        // Runs from "two" to three characters into the second row. The first box goes on to the
        // end of its row, the second begins where its row begins.
        const auto two_rows = shaped.range_rects(4, second_row + 3, 120, TextAlign::Left);
        ASSERT_EQ(two_rows.size(), 2u);
        EXPECT_DOUBLE_EQ(two_rows[0].left(), x(4));
        // Only a lower bound, at the last letter of the row, so the test doesn't depend on how far
        // the box covers the space after it.
        EXPECT_GT(two_rows[0].right(), x(second_row - 2));
        EXPECT_EQ(two_rows[1], QRectF(QPointF(x(second_row), 20), QPointF(x(second_row + 3), 40)));

        // Centred rows are drawn half their spare room in.
        const auto centred = shaped.range_rects(4, 7, 200, TextAlign::Center);
        ASSERT_EQ(centred.size(), 1u);
        // A row 110 px wide, for example, would be moved by (200 - 110) / 2 = 45.
        EXPECT_NEAR(centred[0].left(), x(4) + (200 - shaped.row_glyph_box(0).width()) / 2, 0.01);
        EXPECT_TRUE(shaped.range_rects(7, 7, 120, TextAlign::Left).empty());
    }
}
