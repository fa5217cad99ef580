// Mail written to hurt the renderer: deep nesting, huge tables, one giant
// line, floods of rules, absurd numbers and broken encodings. Each must give
// a document (often the fallback) without crashing or running away.
#include "document_outline.h"
#include "heavy_mail.h"
#include "tag_soup.h"

#include "mail_html/display_texts.h"
#include "qui/text_analysis.h"

#include "core/utf8.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace quillery {
namespace {

using testing::outline_of;
using testing::parse;

// Feeds oversized, deeply nested or malformed HTML to the parser and checks the shape of the
// document that comes back. Where a limit is crossed, a test expects the outline of the blocks to
// equal that of safe_limits_document(), which is computed once here and kept in a static; where
// the input fits, the two must differ. Most inputs are grown by repeating a short piece, and
// several tests come in pairs just below and just above a limit. No test depends on another.
const std::string& fallback_outline() {
    static const std::string text = testing::outline(safe_limits_document()->blocks);
    return text;
}

// Adds no separator and no closing tags, so repeating an opening tag gives nesting as deep as the
// count. Zero times gives an empty string.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(HostileMail, TenThousandLevelsOfNesting) {
    // The text sits below all the divs, past the depth the walk goes to. It is dropped, yet the
    // mail must not become the fallback: excess depth costs only what lies beyond it.
    const auto divs = parse(repeated("<div style='padding:1px;background:#eee'>", 10000) + "deep");
    EXPECT_NE(testing::outline(divs->blocks), fallback_outline());
    EXPECT_EQ(testing::outline(divs->blocks).find("deep"), std::string::npos);

    const auto quotes = parse(repeated("<blockquote>", 150) + "q");
    EXPECT_NE(testing::outline(quotes->blocks).find("\"q\""), std::string::npos);  // flattened, text kept
    EXPECT_EQ(testing::outline(quotes->blocks), "p(\"q\")");

    // HTML parsing adds a tbody to each table, so this makes about 4 x 4000 nodes, below the limit
    // that CellsJustUnderAndOverTheNodeLimit pins down. Depth is what is tried, not count.
    const auto tables = parse(repeated("<table><tr><td>", 4000) + "t");
    EXPECT_EQ(testing::outline(tables->blocks).find("table"), std::string::npos);
}

TEST(HostileMail, HundredThousandCellsGiveTheFallback) {
    // About 500 KB, well within the size limit, but 200007 nodes, so the node count brings the
    // fallback. The 6000 cells below make 12007 nodes and must keep a column each.
    EXPECT_EQ(outline_of("<table><tr>" + repeated("<td>x", 100000) + "</table>"), fallback_outline());
    const auto wide = parse("<table><tr>" + repeated("<td>x", 6000) + "</table>");
    EXPECT_EQ(std::get<std::unique_ptr<TableBlock>>(wide->blocks[0].kind)->columns.size(), 6000u);
}

TEST(HostileMail, CellsJustUnderAndOverTheNodeLimit) {
    // document, html, head, body, table, tbody, tr = 7 nodes; each "<td>x" adds 2.
    const auto cells = [](std::size_t count) { return "<table><tr>" + repeated("<td>x", count) + "</table>"; };
    // 7 + 2 x 9996 = 19999 nodes still build; 7 + 2 x 9997 = 20001 do not.
    const auto under = parse(cells(9996));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<TableBlock>>(under->blocks.at(0).kind));
    EXPECT_EQ(std::get<std::unique_ptr<TableBlock>>(under->blocks[0].kind)->rows[0].cells.size(), 9996u);
    EXPECT_EQ(outline_of(cells(9997)), fallback_outline());
}

TEST(HostileMail, GiantRowspansAreNotRead) {
    const auto document = parse("<table><tr><td rowspan=2147483647 colspan=2147483647>a</td><td rowspan=-1>b</td></tr>"
                                "<tr><td rowspan=99999999999999999999999>c</td></tr></table>");
    const auto& table = *std::get<std::unique_ptr<TableBlock>>(document->blocks.at(0).kind);
    ASSERT_EQ(table.rows.size(), 2u);
    // The huge colspan is cut to 20, so b starts at column 20 and its own column makes 21. In the
    // next row c starts at column 0, which it could not if the rowspan of a reached down to it.
    EXPECT_EQ(table.rows[0].cells[1].column, 20u);
    EXPECT_EQ(table.rows[1].cells[0].column, 0u);
    EXPECT_EQ(table.columns.size(), 21u);
}

TEST(HostileMail, TwoMebibyteSingleLine) {
    // The tags take 3 + 4 = 7 bytes, so the mail is exactly as large as allowed.
    const std::string html = "<p>" + std::string(kMaxMailHtmlBytes - 7, 'a') + "</p>";
    ASSERT_EQ(html.size(), kMaxMailHtmlBytes);
    const auto document = parse(html);
    const auto& paragraph = std::get<Paragraph>(document->blocks.at(0).kind);
    EXPECT_EQ(std::get<StyledText>(paragraph.items[0]).text->size(), kMaxMailHtmlBytes - 7);
}

// Each the size of the limits: the document is built (no fallback), all of
// its text kept, and the reading pane's body job makes the same document
// with every text cut for display.
TEST(HostileMail, HeavyMailWithinTheLimitsIsBuiltWhole) {
    for (const bench::HeavyMail kind : bench::kHeavyMails) {
        SCOPED_TRACE(std::string(bench::heavy_mail_name(kind)));
        const std::string html = bench::heavy_mail(kind, 8);
        ASSERT_LE(html.size(), kMaxMailHtmlBytes);
        const auto document = parse(html);
        const std::string shape = testing::outline(document->blocks);
        EXPECT_NE(shape, fallback_outline());
        const auto shown = parse_mail_html_for_display(html, {});
        EXPECT_EQ(testing::outline(shown->blocks), shape);
        EXPECT_EQ(shown->id, document->id);
        std::size_t texts = 0, analysed = 0;
        for (const Block& block : shown->blocks)
            if (const auto* paragraph = std::get_if<Paragraph>(&block.kind))
                for (const InlineItem& item : paragraph->items)
                    if (const auto* text = std::get_if<StyledText>(&item)) {
                        // The stored text is UTF-8, so it is converted to QString before the
                        // lengths are compared. A text with no display data, or with a different
                        // length, is not counted as analysed.
                        ++texts;
                        analysed += text->display && text->display->text().size() ==
                                                         QString::fromStdString(*text->text).size();
                    }
        // Without this, a mail with no text in a top-level paragraph would pass the next check as
        // 0 == 0.
        EXPECT_GT(texts, 0u);
        EXPECT_EQ(analysed, texts);
        if (kind == bench::HeavyMail::LongWord || kind == bench::HeavyMail::CombiningMarks) {
            // One paragraph holding every character, the marks included (but
            // the grapheme joiner, which the text builder leaves out, and the
            // space that ends the paragraph).
            std::string inside = html.substr(3, html.size() - 7);
            while (inside.ends_with(' ')) inside.pop_back();
            // The joiner is the two bytes CD 8F, so each one found takes 2 off the expected size:
            // 10 joiners in 100 bytes leave 80.
            std::size_t joiners = 0;
            for (std::size_t at = inside.find("\xCD\x8F"); at != std::string::npos; at = inside.find("\xCD\x8F", at + 2))
                ++joiners;
            const auto& paragraph = std::get<Paragraph>(document->blocks.at(0).kind);
            EXPECT_EQ(std::get<StyledText>(paragraph.items.at(0)).text->size(), inside.size() - 2 * joiners);
        }
        if (kind == bench::HeavyMail::DeepNesting) {
            EXPECT_NE(shape.find("level 0"), std::string::npos);
            EXPECT_EQ(shape.find("the bottom"), std::string::npos);  // past the walk's depth
            EXPECT_FALSE(exceeds_layout_budget(document->blocks));
        }
    }
}

TEST(HostileMail, FloodsOfStyleRules) {
    std::string sheet = "<style>";
    // More rules than the 400 that the next test shows to be applied. The b of class c1 is matched
    // by "p > b.c1"; the span has class c599 itself but no ancestor with it, so its rule would not
    // match anyway.
    for (int i = 0; i < 600; ++i) sheet += ".c" + std::to_string(i) + " span, p > b.c" + std::to_string(i) + " { color: red; padding: 1px }\n";
    sheet += "</style>";
    const auto document = parse(sheet + repeated("<p><b class=c1>x</b> <span class=c599>y</span></p>", 200));
    EXPECT_NE(testing::outline(document->blocks), fallback_outline());

    std::string descendant = "<style>" + repeated("div ", 60) + "p { color: red }</style>";
    const auto deep = parse(descendant + repeated("<div>", 5000) + "<p>z</p>");
    EXPECT_NE(testing::outline(deep->blocks), fallback_outline());
}

TEST(HostileMail, TheFourHundredthRuleAppliesTheNextDoesNot) {
    const auto colour_of_last = [](int rules_before) {
        std::string sheet = "<style>";
        // The fillers match nothing and are red, so a green of 1.0 can come only from the last
        // rule.
        for (int i = 0; i < rules_before; ++i) sheet += ".unused" + std::to_string(i) + " { color: red }\n";
        const auto document = parse(sheet + ".last { color: #00ff00 }</style><p class=last>x</p>");
        const auto& text = std::get<StyledText>(std::get<Paragraph>(document->blocks.at(0).kind).items.at(0));
        return text.runs.at(0).style.color;
    };
    // 399 fillers make .last rule number 400; with 400 it is number 401 and the text gets no
    // colour.
    const auto applied = colour_of_last(399);
    ASSERT_TRUE(applied);
    EXPECT_FLOAT_EQ(applied->g, 1.0f);
    EXPECT_FALSE(colour_of_last(400));
}

TEST(HostileMail, AppliedStyleWeightJustUnderAndOver) {
    // Each matched element carries one declaration of 11 + 4000 + 48 bytes of weight.
    const std::string sheet = "<style>* { font-family: " + std::string(4000, 'a') + " }</style>";
    // At 4059 bytes each, 1000 elements weigh 4059000 and 1100 weigh 4464900, besides the few
    // around them. The limit lies between, and crossing it gives up the whole mail, not just its
    // styles.
    EXPECT_NE(outline_of(sheet + repeated("<b>x</b>", 1000)), fallback_outline());
    EXPECT_EQ(outline_of(sheet + repeated("<b>x</b>", 1100)), fallback_outline());
}

TEST(HostileMail, PixelBudgetIsSharedByTheDocumentsImages) {
    // 9 million pixels, so the budget has room for one such picture but not for two. A single flat
    // colour keeps the PNG, and with it the three data addresses, small.
    QImage image(3000, 3000, QImage::Format_RGBA8888);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const std::string uri = "data:image/png;base64," + bytes.toBase64().toStdString();
    // The same source twice is decoded once; a second, different source no longer fits.
    const auto document = parse("<img src='" + uri + "' alt=a><img src='" + uri + "' alt=b><img src=' " + uri + "#' alt=c>");
    const auto& items = std::get<Paragraph>(document->blocks.at(0).kind).items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const DecodedPicture>>(std::get<ImageItem>(items[0]).source));
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const DecodedPicture>>(std::get<ImageItem>(items[1]).source));
    EXPECT_TRUE(std::holds_alternative<UnavailableImage>(std::get<ImageItem>(items[2]).source));
}

TEST(HostileMail, AbsurdNumbersSaturate) {
    const auto document = parse(
        "<table cellpadding=1e30 cellspacing=-1e30 width=99999999999><tr>"
        "<td colspan=99999999999999999999999 width=1e400>a</td></tr></table>"
        "<ol start=99999999999999999999><li>one</ol>"
        "<ol start=-9223372036854775808><li>min</ol>"
        "<p style='font-size:1e38px;line-height:1e38;margin:1e38px;padding:-1e38px'>big</p>"
        "<font size='-2147483648'>s</font><img src=x width=1e39 height=-1 alt=i>");
    const auto outline = testing::outline(document->blocks);
    // A start beyond 64 bits is unreadable and becomes 1, while the smallest 64-bit value is
    // readable and must be kept exactly.
    EXPECT_NE(outline.find("list[1. p(\"one\")]"), std::string::npos) << outline;
    EXPECT_NE(outline.find("list[-9223372036854775808. p(\"min\")]"), std::string::npos) << outline;
    const auto& table = *std::get<std::unique_ptr<TableBlock>>(document->blocks[0].kind);
    EXPECT_EQ(table.rows[0].cells[0].style.padding[0], 100000);
    EXPECT_EQ(table.cell_spacing, 0);
    EXPECT_EQ(table.rows[0].cells[0].span, 1u);  // beyond 64 bits: unreadable
}

TEST(HostileMail, BrokenUtf8IsRepairedNotTrusted) {
    // Bytes that are never valid (FF FE), sequences cut short (C3, E2 82), an encoded surrogate
    // (ED A0 80) and, in the link, an overlong slash (C0 AF).
    const auto document = parse("\xff\xfe<p>caf\xc3 \xe2\x82 ok\xed\xa0\x80</p><a href='https://x/\xc0\xaf'>l</a>");
    for (const Block& block : document->blocks) {
        const auto* paragraph = std::get_if<Paragraph>(&block.kind);
        if (!paragraph) continue;
        for (const InlineItem& item : paragraph->items) {
            if (const auto* text = std::get_if<StyledText>(&item)) {
                // Repair leaves well-formed text as it is, so equality means nothing broken is
                // left.
                EXPECT_EQ(utf8_well_formed(*text->text), *text->text);
            }
        }
    }
    for (const SharedText& link : document->links) EXPECT_EQ(utf8_well_formed(*link), *link);
}

TEST(HostileMail, TagSoupFromFixedSeedNeverBreaksTheBuild) {
    // One generator serves the whole loop, so each document goes on from where the last one
    // stopped.
    testing::TagSoup soup;
    for (int document = 0; document < 150; ++document) {
        const auto parsed = parse(soup.next_document());
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(exceeds_layout_budget(parsed->blocks));
    }
}

TEST(HostileMail, NothingIsFetchedOrRun) {
    const auto document = parse(
        "<link rel=stylesheet href='https://evil/x.css'><style>@import 'https://evil/y.css'; "
        "@font-face { src: url(https://evil/f.woff) } p { background: url(https://evil/bg.png) }</style>"
        "<script>alert(1)</script><iframe src='https://evil/frame'></iframe><object data='https://evil/o'></object>"
        "<form action='https://evil/post'><input value=v><button>send</button></form><p>text</p>"
        "<a href='javascript:alert(1)'>js</a><img src='data:text/html,<script>' alt=d>");
    // The only img has a data: address, so it is not remote, and the addresses in the style sheet,
    // frame and object must not be listed as images either. The javascript: anchor leaves no link
    // at all.
    EXPECT_FALSE(document->has_remote_images);
    EXPECT_TRUE(document->remote_images.empty());
    EXPECT_TRUE(document->links.empty());
    const std::string outline = testing::outline(document->blocks);
    EXPECT_EQ(outline.find("alert"), std::string::npos);
    EXPECT_EQ(outline.find("evil"), std::string::npos);
}

}  // namespace
}  // namespace quillery
