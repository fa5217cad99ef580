/*
 * Checks how HTML tables become table blocks, from attributes and styles through rows, spans and
 * column widths to the estimates of content width. Mails are parsed whole and the resulting
 * document is inspected, either field by field or as a short outline text that shows the nesting
 * of blocks. The measuring functions are called on blocks taken from such documents, and their
 * expected numbers rest on a text size of 14.
 */
#include "document_outline.h"

#include "mail_html/content_measures.h"
#include "mail_html/mail_tables.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using testing::first_of;
using testing::outline_of;
using testing::parse;

// The reference points into the document, so a test that keeps it also keeps the document in a
// variable. Calls on a fresh parse result read what they need within the same statement.
const TableBlock& table_of(const SharedMailDocument& document) {
    return *first_of<std::unique_ptr<TableBlock>>(document->blocks);
}

TEST(MailTables, AttributesPaddingSpacingAndBorders) {
    struct Case {
        const char* attributes;
        float padding;
        float spacing;
        bool data;
    };
    // With no attributes the padding is 1 and the spacing 2. A negative padding is clamped to 0,
    // while text that is not a number falls back to the default. The cellspacing attribute beats
    // border-spacing, and collapsed borders leave no spacing. Only a border above 0 makes a data
    // table; the bare attribute does not.
    const Case cases[] = {
        {"", 1, 2, false},
        {"cellpadding=0", 0, 2, false},
        {"cellpadding=10px", 10, 2, false},
        {"cellpadding=-5", 0, 2, false},
        {"cellpadding=abc", 1, 2, false},
        {"cellspacing=0 style='border-spacing:5px'", 1, 0, false},
        {"style='border-collapse:collapse'", 1, 0, false},
        {"style='border-spacing:5px'", 1, 5, false},
        {"border=1", 1, 2, true},
        {"border=0", 1, 2, false},
        {"border", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto document = parse(std::string("<table ") + c.attributes + "><tr><td>x</td></tr></table>");
        const TableBlock& table = table_of(document);
        // Index 1 is a horizontal side, which vertical margins moved in from the cell's content do
        // not affect.
        EXPECT_EQ(table.rows.at(0).cells.at(0).style.padding[1], c.padding);
        EXPECT_EQ(table.cell_spacing, c.spacing);
        EXPECT_EQ(table.is_data_table, c.data);
        EXPECT_EQ(table.rows[0].cells[0].style.borders[0].width, c.data ? 1.0f : 0.0f);
        EXPECT_EQ(table.style.borders[0].width, c.data ? 1.0f : 0.0f);
    }
    // The cell's own border replaces the 1 pixel line it would get from the table's border
    // attribute.
    const auto own = parse("<table border=1><tr><td style='border:3px solid red'>x</td></tr></table>");
    EXPECT_EQ(table_of(own).rows[0].cells[0].style.borders[0].width, 3);
    const auto left_only = parse("<table><tr><td style='padding-left:9px'>x</td></tr></table>");
    // Sides run top, right, bottom, left. Setting only the left one leaves the default of 1 on the
    // others.
    const auto& padding = table_of(left_only).rows[0].cells[0].style.padding;
    EXPECT_EQ(padding[3], 9);
    EXPECT_EQ(padding[1], 1);
}

TEST(MailTables, SpansRowsAndSections) {
    // Spans end up between 1 and 20. The last value is the largest that fits 64 bits, so it is
    // read and then capped to 20; the longer one before it does not fit and counts as unreadable,
    // giving 1.
    for (const auto& [value, span] : std::vector<std::pair<const char*, std::uint64_t>>{
             {"3", 3}, {"0", 1}, {"abc", 1}, {"-2", 1}, {"", 1}, {"25", 20}, {"+4", 4},
             {"99999999999999999999999", 1}, {"18446744073709551615", 20}}) {
        const std::string text = value;
        EXPECT_EQ(column_span(&text), span) << value;
    }
    // A cell with display:none is left out of the row but still takes up its column, so c stays in
    // column 2 and lines up with the other rows.
    const auto gap = parse("<table><tr><td>a</td><td style='display:none'>b</td><td>c</td></tr></table>");
    const auto& cells = table_of(gap).rows[0].cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].column, 2u);
    EXPECT_EQ(table_of(gap).columns.size(), 3u);

    // Rows keep their source order even when the head is written after the body, and the caption
    // is left out.
    EXPECT_EQ(outline_of("<table><tbody><tr><td>body</td></tr></tbody><thead><tr><td>head</td></tr></thead>"
                         "<caption>cap</caption></table>"),
              "table[tr(p(\"body\"))tr(p(\"head\"))]");
    EXPECT_EQ(outline_of("<table><tr></tr><tr style='height:20px'></tr><tr><td></td></tr></table>"), "table[tr()tr()]");
    // The hidden attribute has no effect on rows and cells, unlike display:none above.
    EXPECT_EQ(outline_of("<table><tr hidden><td hidden>shown</td></tr></table>"), "table[tr(p(\"shown\"))]");
    // The first span is 2^31, one more than a signed 32-bit integer holds. It must be capped like
    // the other, giving 20 + 20 = 40 columns.
    const auto giant = parse("<table><tr><td colspan=2147483648>a</td><td colspan=20>b</td></tr></table>");
    EXPECT_EQ(table_of(giant).columns.size(), 40u);
}

TEST(MailTables, CellMarginsMoveIntoPadding) {
    // Without cell padding, the 14 at top and bottom can come only from the paragraph's margins.
    // They are moved, not copied: the block's own margin becomes 0, or the space would count
    // twice.
    const auto document = parse("<table cellpadding=0><tr><td><p>x</p></td></tr></table>");
    const TableCell& cell = table_of(document).rows[0].cells[0];
    EXPECT_EQ(cell.style.padding[0], 14);
    EXPECT_EQ(cell.style.padding[2], 14);
    EXPECT_EQ(cell.blocks[0].margin_top, 0);
}

TEST(MailTables, StackingRowsAndDataTables) {
    // Two cells, one with a large image, make a row that may stack. A border or a header cell
    // anywhere in the table rules it out, and so does having just one cell.
    const std::string row = "<tr><td><img src='https://x/a.png' width=200 alt=a></td><td>b</td></tr>";
    EXPECT_TRUE(table_of(parse("<table>" + row + "</table>")).rows[0].stack_cells);
    EXPECT_FALSE(table_of(parse("<table border=1>" + row + "</table>")).rows[0].stack_cells);
    EXPECT_FALSE(table_of(parse("<table><tr><th>h</th></tr>" + row + "</table>")).rows[1].stack_cells);
    EXPECT_FALSE(
        table_of(parse("<table><tr><td><img src='https://x/a.png' width=200 alt=a></td></tr></table>")).rows[0].stack_cells);
}

TEST(MailTables, ColumnWidthsFromDeclarationsAndWeights) {
    const auto declared = parse("<table><tr><td width=200>a</td><td>" + std::string(40, 'x') + "</td></tr></table>");
    const auto& columns = table_of(declared).columns;
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].kind, ColumnWidth::Kind::Px);
    EXPECT_EQ(columns[0].value, 200);
    EXPECT_EQ(columns[1].kind, ColumnWidth::Kind::Weight);
    // The weight is the 40 characters plus 2/7, which fits the default padding of 1 on both sides
    // divided by 7.
    EXPECT_NEAR(columns[1].value, 40 + 2.0f / 7, 1e-3);

    const auto spanning = parse("<table><tr><td colspan=2>" + std::string(40, 'x') + "</td></tr></table>");
    // A spanning cell shares its weight equally between its columns.
    EXPECT_NEAR(table_of(spanning).columns[1].value, (40 + 2.0f / 7) / 2, 1e-3);
    const auto capped = parse("<table><tr><td>" + std::string(90, 'x') + "</td></tr></table>");
    // The text's share stops at 50 of the 90 characters, and the padding is added after that cap.
    EXPECT_NEAR(table_of(capped).columns[0].value, 50 + 2.0f / 7, 1e-3);
}

TEST(MailTables, AlignmentFloatsAndGroups) {
    EXPECT_EQ(table_of(parse("<table align=center><tr><td>x</td></tr></table>")).style.align, TextAlign::Center);
    const auto floating = parse("<table align=right width=300><tr><td>x</td></tr></table>");
    EXPECT_TRUE(table_of(floating).floats);
    EXPECT_FALSE(table_of(floating).style.auto_width);
    EXPECT_EQ(table_of(parse("<center><table><tr><td>x</td></tr></table></center>")).style.align, TextAlign::Center);
    EXPECT_EQ(table_of(parse("<table style='margin:0 auto'><tr><td>x</td></tr></table>")).style.align, TextAlign::Center);
    EXPECT_TRUE(table_of(parse("<table><tr><td>x</td></tr></table>")).style.auto_width);

    const std::string side = "<table align=left width=200><tr><td>s</td></tr></table>";
    // Neighbouring side tables are gathered into one group. A paragraph between them breaks the
    // run, and a table left alone gets no group.
    EXPECT_EQ(outline_of(side + side + side), "group{table[tr(p(\"s\"))] table[tr(p(\"s\"))] table[tr(p(\"s\"))]}");
    EXPECT_EQ(outline_of(side + "<p>between</p>" + side), "table[tr(p(\"s\"))] p(\"between\") table[tr(p(\"s\"))]");
}

TEST(MailTables, ContentMeasures) {
    const auto words = parse("<table><tr><td>abcde abcdefghi abcde</td></tr></table>");
    const Block& paragraph = table_of(words).rows[0].cells[0].blocks[0];
    // A character counts as 0.6 × 14 = 8.4 wide. The minimum is the longest word, 9 × 8.4 = 75.6,
    // and the maximum the whole line, 21 × 8.4 = 176.4. Without wrapping the minimum equals the
    // maximum.
    EXPECT_NEAR(content_width(ContentWidthMode::Min, paragraph), 75.6f, 1e-3);
    EXPECT_NEAR(content_width(ContentWidthMode::Max, paragraph), 176.4f, 1e-3);
    const auto nowrap = parse("<p style='white-space:nowrap'>abcde abcdefghi abcde</p>");
    EXPECT_NEAR(content_width(ContentWidthMode::Min, nowrap->blocks[0]), 176.4f, 1e-3);

    const auto image = parse("<div style='padding:0 10px'>abcdefghij<img src=x width=200 alt=i></div>");
    // The image's 200 exceeds the word's 84, and the padding adds 20. A declared width of 300, as
    // in the next case, already includes the padding.
    EXPECT_EQ(content_width(ContentWidthMode::Min, image->blocks[0]), 220);
    const auto wide_box = parse("<div style='padding:0 10px;width:300px'>abcdefghij<img src=x width=200 alt=i></div>");
    EXPECT_EQ(content_width(ContentWidthMode::Max, wide_box->blocks[0]), 300);
    const auto list = parse("<ul><li>abc</ul>");
    // The text takes 3 × 8.4 = 25.2, and the other 28 belongs to the list around it.
    EXPECT_NEAR(content_width(ContentWidthMode::Max, list->blocks[0]), 53.2f, 1e-3);

    const auto lines = parse("<pre>" + std::string(30, 'a') + "\n" + std::string(20, 'b') + "</pre>");
    const auto& pre = std::get<Paragraph>(lines->blocks[0].kind);
    // The longest line decides the weight, so 30 and 20 give 30, not their sum.
    EXPECT_NEAR(char_weight_of_item(pre.items[0], 14), 30, 1e-3);
    const auto long_line = parse("<p>" + std::string(80, 'a') + "</p>");
    // The size matters as well as the length: 100 fits a cap of 50 characters scaled by 28 / 14.
    EXPECT_EQ(char_weight_of_item(std::get<Paragraph>(long_line->blocks[0].kind).items[0], 28), 100);
    EXPECT_EQ(char_weight(parse("a<hr>b")->blocks[1]), 1);

    // Wide starts at an image width of 120, and a percentage counts too. The search goes down
    // through nested boxes to find a table, but not into list items.
    const auto wide = [](const char* html) { return has_wide_content(parse(html)->blocks.at(0)); };
    EXPECT_FALSE(wide("<img src=x width=119 alt=a>"));
    EXPECT_TRUE(wide("<img src=x width=120 alt=a>"));
    EXPECT_TRUE(wide("<img src=x width='50%' alt=a>"));
    EXPECT_TRUE(wide("<div style='padding:1px'><div style='padding:1px'><table><tr><td>x</table></div></div>"));
    EXPECT_FALSE(wide("<ul><li><table><tr><td>x</table></ul>"));
}

}  // namespace
}  // namespace quillery
