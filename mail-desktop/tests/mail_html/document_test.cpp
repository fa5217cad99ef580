/*
 * Turns short pieces of mail HTML into render documents and checks their structure, styles,
 * margins, links and images. A test either flattens the parsed document to an outline string and
 * compares that, or reaches into its block and item variants for exact numbers. Some tests skip
 * the full parse and call lower steps directly, such as the inline builder, border resolution,
 * list markers and the image decoders. Helpers hand out references into a document, so a test
 * keeps the document in a local, or reads the value within the same expression. Limits are tried
 * on both sides of their edge.
 */
#include "document_outline.h"

#include "mail_html/block_boxes.h"
#include "mail_html/element_style.h"
#include "mail_html/inline_builder.h"
#include "mail_html/mail_images.h"
#include "mail_html/mail_lists.h"
#include "mail_html/text_style.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace quillery {
namespace {

using testing::first_of;
using testing::outline_of;
using testing::parse;

// The count is a soft check, because an assertion macro cannot return from a function that gives a
// value. With no block, or a first block of another kind, at() or std::get throws and the test
// fails there.
const Paragraph& only_paragraph(const SharedMailDocument& document) {
    EXPECT_EQ(document->blocks.size(), 1u);
    return std::get<Paragraph>(document->blocks.at(0).kind);
}

// The index counts inline items, so a picture or inline box before the text shifts it.
const StyledText& text_item(const Paragraph& paragraph, std::size_t index = 0) {
    return std::get<StyledText>(paragraph.items.at(index));
}

TEST(MailDocument, EmptySourceFallbackAndIds) {
    const auto empty = parse("");
    EXPECT_TRUE(empty->blocks.empty());
    EXPECT_TRUE(empty->links.empty());
    EXPECT_FALSE(empty->background);
    EXPECT_FALSE(empty->has_remote_images);
    EXPECT_EQ(empty->id, document_id(""));

    // The id follows from the source: equal text gives an equal id, and one changed letter gives
    // another.
    EXPECT_EQ(parse("<p>same</p>")->id, parse("<p>same</p>")->id);
    EXPECT_NE(parse("<p>same</p>")->id, parse("<p>samf</p>")->id);

    const auto fallback = safe_limits_document();
    EXPECT_EQ(testing::outline(fallback->blocks), "p(\"Questo messaggio supera i limiti di visualizzazione sicura.\")");
    const Paragraph& paragraph = only_paragraph(fallback);
    EXPECT_EQ(paragraph.font_size, 14);
    // The notice uses a line height of 1.6 times its size: 14 * 1.6 = 22.4.
    EXPECT_FLOAT_EQ(paragraph.line_height, 22.4f);
    EXPECT_EQ(text_item(paragraph).text->size(), 59u);
    // The id is that of the notice's own text.
    EXPECT_EQ(fallback->id, document_id(kSafeLimitsText));
}

TEST(MailDocument, SizeAndNodeLimitsJustUnderAndOver) {
    std::string exact = "<p>x</p>";
    // Pads with blanks to exactly the byte limit. The blanks add nothing to the outline, so the
    // single extra one below changes the result through size alone.
    exact += std::string(kMaxMailHtmlBytes - exact.size(), ' ');
    EXPECT_EQ(outline_of(exact), "p(\"x\")");
    EXPECT_EQ(outline_of(exact + " "), "p(\"" + std::string(kSafeLimitsText) + "\")");

    // document, html, head, body = 4 nodes; each "<b>x</b>" adds 2.
    const auto nodes = [](std::size_t pairs, bool comment) {
        std::string html;
        for (std::size_t i = 0; i < pairs; ++i) html += "<b>x</b>";
        if (comment) html += "<!--c-->";
        return html;
    };
    const std::string fallback = testing::outline(safe_limits_document()->blocks);
    // 4 + 2 * 9997 = 19998 nodes; two comments make 20000, which still passes, and a third makes
    // 20001, which does not. Comments count as nodes although they never show.
    EXPECT_NE(outline_of(nodes(9997, true) + "<!--d-->"), fallback);
    EXPECT_EQ(outline_of(nodes(9997, true) + "<!--d--><!--e-->"), fallback);
}

TEST(MailDocument, WalkDropsSkippedHiddenAndInvisible) {
    const char* dropped[] = {
        "<script>x</script>",        "<style>x</style>",           "<title>x</title>",
        "<p>a</p><noscript>x</noscript>", "<template>x</template>",        "<select><option>x</option></select>",
        "<textarea>x</textarea>",    "<svg><text>x</text></svg>",     "<iframe>x</iframe>",
        "<object>x</object>",        "<p hidden>x</p>",               "<div style='display:none'>x</div>",
        "<span style='visibility:hidden'>x</span>", "<span style='opacity:0.01'>x</span>",
        "<div style='max-height:0;overflow:hidden'>x</div>",
    };
    for (const char* html : dropped) {
        SCOPED_TRACE(html);
        const std::string outline = outline_of(html);
        // Searches for the quoted text and does not ask for an empty outline, because the noscript
        // case still shows its paragraph "a".
        EXPECT_EQ(outline.find("\"x\""), std::string::npos) << outline;
    }
    // A zero max-height hides content only together with hidden overflow; alone, the text spills
    // out and stays visible.
    EXPECT_EQ(outline_of("<div style='max-height:0'>x</div>"), "p(\"x\")");
    EXPECT_EQ(outline_of("<span style='opacity:0.5'>x</span> <button>b</button>"), "p(\"x b\")");
}

TEST(MailDocument, DepthLimitOfTheWalk) {
    // html is depth 0, body 1; spans from depth 2 on.
    const auto nested = [](int spans) {
        std::string html;
        for (int i = 0; i < spans; ++i) html += "<span>";
        return html + "deep";
    };
    // 159 spans fill depths 2 to 160 and the text survives; one more span, at depth 161, loses it.
    EXPECT_EQ(outline_of(nested(159)), "p(\"deep\")");
    EXPECT_EQ(outline_of(nested(160)), "");
}

TEST(MailDocument, InlineBuilderWhiteSpaceAndTransforms) {
    InlineBuilder builder;
    // Leading blanks go and inner runs shrink to one, but the final blank stays in the builder,
    // since more text may follow it. Taking the text with `true` trims that blank, and the run
    // must shrink with it, from 12 to 11, or it would reach past the text.
    push_text(builder, "  Hello   world  ", {}, 14, false, TextTransform::None);
    EXPECT_EQ(builder.text, "Hello world ");
    auto taken = take_styled_text(builder, true);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken->text, "Hello world");
    ASSERT_EQ(taken->runs.size(), 1u);
    EXPECT_EQ(taken->runs[0].len, 11u);

    InlineBuilder preserved;
    // Preserved text keeps its blanks: the tab becomes four spaces and the pair "\r\n" a single
    // line break.
    push_text(preserved, "a\tb\r\n", {}, 14, true, TextTransform::None);
    EXPECT_EQ(preserved.text, "a    b\n");
    EXPECT_TRUE(preserved.saw_line_break);

    const auto written = [](std::string_view text, TextTransform transform) {
        // Each call gets a fresh builder, so a blank left by one sample cannot affect how the next
        // collapses.
        InlineBuilder b;
        push_text(b, text, {}, 14, false, transform);
        return b.text;
    };
    EXPECT_EQ(written("stra\u00dfe", TextTransform::Uppercase), "STRASSE");
    EXPECT_EQ(written("hello-world foo", TextTransform::Capitalize), "Hello-World Foo");
    // Soft hyphen, zero-width space and byte order mark vanish; no-break spaces stay and are not
    // collapsed.
    EXPECT_EQ(written("a\u00adb\u200bc\ufeffd", TextTransform::None), "abcd");
    EXPECT_EQ(written("a\u00a0\u00a0b", TextTransform::None), "a\u00a0\u00a0b");

    InlineBuilder breaks;
    // A lone break comes out as one space and not as empty text. Taking also empties the builder,
    // so the two breaks pushed later are judged alone, and one of them remains.
    push_line_break(breaks, {});
    auto blank = take_styled_text(breaks, true);
    ASSERT_TRUE(blank);
    EXPECT_EQ(*blank->text, " ");
    push_line_break(breaks, {});
    push_line_break(breaks, {});
    EXPECT_EQ(*take_styled_text(breaks, true)->text, "\n");

    InlineBuilder spaces;
    push_text(spaces, "x", {}, 14, false, TextTransform::None);
    // After the take the builder is at the start of new text, so the three blanks make no item and
    // the picture is the single one.
    take_styled_text(spaces, true);
    push_text(spaces, "   ", {}, 14, false, TextTransform::None);
    push_inline_item(spaces, ImageItem{});
    EXPECT_EQ(spaces.items.size(), 1u);

    // Sizes 14 and 14.005 share one entry of the tally, while 14.02 opens a second. Size does not
    // split runs: a, b and c form one run, and only the red style starts another.
    InlineBuilder tally;
    push_text(tally, "a", {}, 14, false, TextTransform::None);
    push_text(tally, "b", {}, 14.005f, false, TextTransform::None);
    push_text(tally, "c", {}, 14.02f, false, TextTransform::None);
    EXPECT_EQ(tally.size_tally.size(), 2u);
    RunStyle red;
    red.color = CssColor{1, 0, 0, 1};
    push_text(tally, "d", red, 14, false, TextTransform::None);
    EXPECT_EQ(tally.runs.size(), 2u);
}

TEST(MailDocument, ParagraphSizesAndLineHeights) {
    // The size covering more text wins: 13 letters at 14 * 0.83 = 11.62 against 3 at 14. The line
    // height follows from it, 11.62 * 1.5 = 17.43.
    const auto mixed = parse("abc<small>defghijklmnop</small>");
    const Paragraph& paragraph = only_paragraph(mixed);
    EXPECT_NEAR(paragraph.font_size, 11.62f, 1e-3);
    EXPECT_NEAR(paragraph.line_height, 17.43f, 1e-2);
    // Paragraph sizes are held between 10 and 32, and the line height is taken after that: 32 *
    // 1.5 = 48 and 10 * 1.5 = 15.
    EXPECT_EQ(only_paragraph(parse("<span style='font-size:48px'>x</span>")).font_size, 32);
    EXPECT_EQ(only_paragraph(parse("<span style='font-size:48px'>x</span>")).line_height, 48);
    EXPECT_EQ(only_paragraph(parse("<span style='font-size:8px'>x</span>")).font_size, 10);
    EXPECT_EQ(only_paragraph(parse("<span style='font-size:8px'>x</span>")).line_height, 15);
    // Text at 1px is dropped as invisible, but a picture inside the same span is not.
    EXPECT_EQ(outline_of("<span style='font-size:1px'>gone<img alt=kept src=x.png></span>"), "p(img(kept))");
}

TEST(MailDocument, TextStyleTagDefaultsAndLinks) {
    struct Case {
        const char* html;
        float size;
        std::uint16_t weight;
    };
    // An author's size or weight replaces the tag's default on its own, leaving the other in
    // place. Nested pre and code both shrink, hence 0.93 twice. Relative font sizes count from 3,
    // so +2 is step 5 (24) and -1 is step 2 (13). The huge step would overflow 32 bits if 3 were
    // simply added; it must end at the top step, 48px, which the paragraph holds at 32.
    const Case cases[] = {
        {"<h1>x</h1>", 28, 700},
        {"<h1 style='font-size:20px'>x</h1>", 20, 700},
        {"<h1 style='font-weight:normal'>x</h1>", 28, 400},
        {"<h4>x</h4>", 14, 700},
        {"<pre><code>x</code></pre>", 14 * 0.93f * 0.93f, 400},
        {"<font size='+2'>x</font>", 24, 400},
        {"<font size='-1'>x</font>", 13, 400},
        {"<font size='+2147483647'>x</font>", 32, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        const auto document = parse(c.html);
        const Paragraph& paragraph = first_of<Paragraph>(document->blocks);
        EXPECT_NEAR(paragraph.font_size, std::clamp(c.size, 10.0f, 32.0f), 1e-3);
        EXPECT_EQ(text_item(paragraph).runs[0].style.font_weight, c.weight);
    }
    // Steps past either end are held there: 9 gives the size of 7. A sign without digits gives
    // nothing.
    EXPECT_EQ(html_font_size("7"), "48px");
    EXPECT_EQ(html_font_size("9"), "48px");
    EXPECT_EQ(html_font_size("0"), "10px");
    EXPECT_FALSE(html_font_size("+"));
    EXPECT_FALSE(html_font_size("big"));

    const auto links = parse(
        "<p style='color:red'><a href=' HTTPS://Example.com/A '>one</a> <a href='https://example.com/A'>two</a>"
        " <a href='javascript:alert(1)'>three</a> <a href='www.x.org' style='color:blue'>four</a></p>");
    ASSERT_EQ(links->links.size(), 3u);
    EXPECT_EQ(*links->links[0], "HTTPS://Example.com/A");
    EXPECT_EQ(*links->links[2], "https://www.x.org");
    const StyledText& text = text_item(only_paragraph(links));
    EXPECT_EQ(*text.text, "one two three four");
    ASSERT_EQ(text.link_ranges.size(), 3u);
    EXPECT_EQ(text.link_ranges[0].start, 0u);
    // The end is exclusive: "one" covers 0 to 3.
    EXPECT_EQ(text.link_ranges[0].end, 3u);
    // A link does not take the red it would inherit from the paragraph, so its colour stays unset.
    EXPECT_FALSE(text.runs[0].style.color);
    EXPECT_TRUE(text.runs[0].style.underline);
    // The refused script link is plain text in the paragraph's colour.
    const RunStyle& plain = text.runs[3].style;
    EXPECT_FALSE(plain.link);
    EXPECT_TRUE(plain.color);

    // Relative paths, fragments and schemes outside the accepted ones give no target, so such an
    // anchor stays ordinary text.
    for (const char* refused : {"ftp://x.org/a", "/path", "#top", "javascript:x", "a", "data:text/html,x", "cid:x"})
        EXPECT_FALSE(safe_link_target(refused)) << refused;
    EXPECT_EQ(safe_link_target("tel:"), "tel:");
    EXPECT_EQ(safe_link_target("MAILTO:a@b.c"), "MAILTO:a@b.c");
}

TEST(MailDocument, BoxesDissolveAndCollapseMargins) {
    const auto plain = parse("<div>before</div><p>word</p><div>after</div>");
    ASSERT_EQ(plain->blocks.size(), 3u);
    EXPECT_EQ(plain->blocks[1].margin_top, 14);
    EXPECT_EQ(plain->blocks[1].margin_bottom, 14);
    // Elements without content leave no block, so their margins leave no gap either.
    EXPECT_EQ(outline_of("<div></div><p></p>"), "");

    const auto padded = parse("<div style='padding:8px'><p>x</p></div>");
    const auto& box = *first_of<std::unique_ptr<BoxBlock>>(padded->blocks);
    // The child's margin moves into the padded box: 8 + 14 = 22 above and below, and the child
    // keeps 0. Counting it in both places would double the gap.
    EXPECT_EQ(box.style.padding[0], 22);
    EXPECT_EQ(box.style.padding[2], 22);
    EXPECT_EQ(box.blocks[0].margin_top, 0);

    const auto filled = parse("x<div style='background:#eee'><p>y</p></div>z");
    ASSERT_EQ(filled->blocks.size(), 3u);
    // Without padding the child's margin passes through to the outside of the box, so the
    // background does not cover it.
    EXPECT_EQ(filled->blocks[1].margin_top, 14);
    EXPECT_EQ(std::get<std::unique_ptr<BoxBlock>>(filled->blocks[1].kind)->style.padding[0], 0);

    const auto quote = parse("<blockquote>q</blockquote><blockquote style='border-left:2px solid red'>r</blockquote>");
    // A blockquote gets the default bar unless it brings a border of its own; index 3 is the left
    // side.
    EXPECT_TRUE(std::get<std::unique_ptr<BoxBlock>>(quote->blocks[0].kind)->style.quote_bar);
    const auto& bordered = *std::get<std::unique_ptr<BoxBlock>>(quote->blocks[1].kind);
    EXPECT_FALSE(bordered.style.quote_bar);
    EXPECT_EQ(bordered.style.borders[3].width, 2);

    const auto centred = parse("<div style='width:300px;margin:0 auto'>c</div><div style='margin-left:auto;width:1px'>r</div>"
                               "<center><div>i</div></center>");
    // Automatic margins decide the alignment of a box with a width: both sides centre it, the left
    // alone pushes it right. The center element does the same for a box inside it.
    EXPECT_EQ(std::get<std::unique_ptr<BoxBlock>>(centred->blocks[0].kind)->style.align, TextAlign::Center);
    EXPECT_EQ(std::get<std::unique_ptr<BoxBlock>>(centred->blocks[1].kind)->style.align, TextAlign::Right);
    EXPECT_EQ(std::get<std::unique_ptr<BoxBlock>>(centred->blocks[2].kind)->style.align, TextAlign::Center);

    const auto h1 = parse("a<h1>t</h1>b");
    // The heading's margin is 0.67 of its own size: 28 * 0.67 = 18.76.
    EXPECT_NEAR(h1->blocks[1].margin_top, 18.76f, 1e-3);

    const auto linked = parse("<a href='https://x.org' style='display:block'>l</a>");
    // The link is an index into the document's links, and 0 is a valid one, so it must be told
    // apart from no link.
    EXPECT_EQ(std::get<std::unique_ptr<BoxBlock>>(linked->blocks[0].kind)->link, 0u);

    const auto chip = parse("a <span style='background:yellow;padding:2px'>b</span> <span style='background:yellow'>c"
                            "<span style='background:transparent'>d</span></span>");
    const Paragraph& flow = only_paragraph(chip);
    // Padding makes the first span an inline box, which splits the paragraph into text, box, text.
    // A background without padding stays a run style, and a transparent one inside it clears the
    // colour for its own run.
    ASSERT_EQ(flow.items.size(), 3u);
    const auto& inline_box = std::get<InlineBox>(flow.items[1]);
    EXPECT_TRUE(inline_box.style.background);
    EXPECT_TRUE(inline_box.style.auto_width);
    const StyledText& tail = text_item(flow, 2);
    EXPECT_TRUE(tail.runs[1].style.background);
    EXPECT_FALSE(tail.runs[2].style.background);
}

TEST(MailDocument, BorderResolution) {
    // Stops before layout: parses the HTML, finds the div in the node list and resolves its
    // borders from an empty parent style at 14px. The search is needed because the parser puts
    // html and body around the div.
    const auto sides = [](const char* css) {
        const std::string html = std::string("<div style='") + css + "'>x</div>";
        const HtmlTree tree = *parse_html_tree(html, 100).tree;
        NodeId div = 0;
        for (NodeId id = 0; id < tree.nodes.size(); ++id)
            if (tree[id].tag == "div") div = id;
        return resolve_borders(compute_element_style({}, tree, div, "div", 14));
    };
    // A style without a width gets 3 and no colour; a width without a style gets 0.
    const auto solid = sides("border-style:solid");
    EXPECT_EQ(solid[0].width, 3);
    EXPECT_FALSE(solid[0].color);
    EXPECT_EQ(sides("border-width:2px")[0].width, 0);
    const auto top = sides("border-top:1px solid red");
    EXPECT_EQ(top[0].width, 1);
    EXPECT_EQ(top[1].width, 0);
    // The bottom takes style and colour from its own declaration but its width from border-width,
    // so 1 and not 4. The top has a width and no style, which leaves it at 0.
    const auto general = sides("border-width:1px;border-bottom:4px solid red");
    EXPECT_EQ(general[2].width, 1);
    EXPECT_TRUE(general[2].color);
    EXPECT_EQ(general[0].width, 0);
    // The later shorthand resets all sides, including the top that was switched off before it.
    const auto reset = sides("border-top:none;border:1px solid");
    EXPECT_EQ(reset[0].width, 1);
}

TEST(MailDocument, ListMarkersAndNumbering) {
    struct Case {
        const char* html;
        const char* expected;
    };
    // Letters run on after z, so 27 is "aa". Numbers a style cannot write are held to its range: 0
    // becomes A and 4000 becomes 3999. After the largest 64-bit value the number repeats, as
    // adding one would overflow. An item with its marker switched off still uses up a number, so
    // the next is 2, but one with display:none does not. Loose text in a list is dropped, while a
    // paragraph there becomes an item without a marker. Bullets stop changing at the third level.
    const Case cases[] = {
        {"<ol><li>a<li>b</ol>", "list[1. p(\"a\"); 2. p(\"b\")]"},
        {"<ol start=0><li>a<li>b</ol>", "list[0. p(\"a\"); 1. p(\"b\")]"},
        {"<ol start=-2><li>a<li>b</ol>", "list[-2. p(\"a\"); -1. p(\"b\")]"},
        {"<ol start=x><li>a</ol>", "list[1. p(\"a\")]"},
        {"<ol type=a start=27><li>a</ol>", "list[aa. p(\"a\")]"},
        {"<ol type=A start=0><li>a</ol>", "list[A. p(\"a\")]"},
        {"<ol type=I start=4000><li>a</ol>", "list[MMMCMXCIX. p(\"a\")]"},
        {"<ol type=i start=4><li>a</ol>", "list[iv. p(\"a\")]"},
        {"<ol><li value=10>a<li>b</ol>", "list[10. p(\"a\"); 11. p(\"b\")]"},
        {"<ol><li value=9223372036854775807>a<li>b</ol>",
         "list[9223372036854775807. p(\"a\"); 9223372036854775807. p(\"b\")]"},
        {"<ul style='list-style:none'><li>a</ul>", "list[- p(\"a\")]"},
        {"<ol><li style='list-style-type:none'>a<li>b</ol>", "list[- p(\"a\"); 2. p(\"b\")]"},
        {"<ul>loose<li>a</ul>", "list[\u2022 p(\"a\")]"},
        {"<ul><p>first</p><li>a</ul>", "list[- p(\"first\"); \u2022 p(\"a\")]"},
        {"<ul><li style='display:inline'>a</li> <li style='display:inline'>b</li></ul>", "p(\"a b\")"},
        {"<ol><li style='display:none'>a<li>b</ol>", "list[1. p(\"b\")]"},
        {"<ol><li hidden>a</ol>", "list[1. p(\"a\")]"},
        {"<ul></ul>", ""},
        {"<ul><li><ul><li><ul><li><ul><li>d</ul></ul></ul></ul>",
         "list[\u2022 list[\u25e6 list[\u25aa list[\u25aa p(\"d\")]]]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(outline_of(c.html), c.expected);
    }
    const auto nested = parse("x<ul><li>a<ul><li>b</ul></ul>");
    const auto& outer = std::get<ListBlock>(nested->blocks[1].kind);
    EXPECT_EQ(nested->blocks[1].margin_top, 14);
    // The item holds the paragraph "a" and then the inner list, hence index 1. A nested list has
    // no margin of its own, unlike the outer one.
    const auto& inner_block = outer.items[0].blocks.at(1);
    EXPECT_EQ(inner_block.margin_top, 0);
    // One and two letters cover 26 + 26 * 26 = 702 numbers, so 703 is the first with three.
    EXPECT_EQ(ordered_marker("a", 702), "zz.");
    EXPECT_EQ(ordered_marker("a", 703), "aaa.");
}

TEST(MailDocument, RulesAndDocumentBackground) {
    // Text and rules alternate, so the four rules stand at the odd indices 1, 3, 5 and 7.
    const auto rules = parse("a<hr>b<hr style='border-top:1px solid #ccc'>c<hr style='background:red'>d<hr style='margin:0'>e");
    const auto& plain = rules->blocks[1];
    EXPECT_FALSE(std::get<Rule>(plain.kind).color);
    // Half the base size of 14; an explicit margin, even 0, replaces it. The colour may come from
    // the top border or from the background.
    EXPECT_EQ(plain.margin_top, 7);
    EXPECT_NEAR(std::get<Rule>(rules->blocks[3].kind).color->r, 0xcc / 255.0f, 1e-4);
    EXPECT_EQ(std::get<Rule>(rules->blocks[5].kind).color->g, 0);
    EXPECT_EQ(rules->blocks[7].margin_top, 0);

    EXPECT_TRUE(parse("<body bgcolor=#123456>x</body>")->background);
    // The body's background wins over that of html, and a div's never becomes the document's.
    EXPECT_NEAR(parse("<html style='background:#000'><body style='background:#fff'>x")->background->r, 1, 1e-4);
    EXPECT_FALSE(parse("<div style='background:#fff'>x</div>")->background);
}

// Encodes a real picture at run time, so the decoder has true PNG bytes to work on. The buffer
// writes through a pointer to `bytes`, which therefore has to be declared first.
std::string png_data_uri(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

TEST(MailDocument, ImagesSourcesAndTrackingPixels) {
    // A picture of 1 by 1 is taken for a tracking pixel: no block, no alt text, and no entry among
    // the remote images, so nothing asks for it to be loaded.
    const auto pixel = parse("<img src='https://t.example/p.gif' width=1 height=1 alt='pixel'>");
    EXPECT_TRUE(pixel->blocks.empty());
    EXPECT_FALSE(pixel->has_remote_images);
    // One side of 0 is enough to drop a picture, while a width of 2 keeps it.
    EXPECT_EQ(outline_of("<img src=a.png width=0 alt=x>"), "");
    EXPECT_EQ(outline_of("<img src=a.png height=0 alt=x>"), "");
    EXPECT_EQ(outline_of("<img src=a.png width=2 alt=x>"), "p(img(x))");
    EXPECT_EQ(outline_of("<img src=a.png>"), "");

    const auto remote = parse("<img src='//cdn.example/a.png' alt=a><img src='HTTP://Ex.com/B.png' alt=b>"
                              "<img src='//cdn.example/a.png' alt=c>");
    EXPECT_TRUE(remote->has_remote_images);
    // Three pictures but two addresses, as a repeated one shares its entry. An address starting
    // with "//" gets https, and the case of the others is kept.
    ASSERT_EQ(remote->remote_images.size(), 2u);
    std::vector<std::string> urls{remote->remote_images[0].url, remote->remote_images[1].url};
    // Sorted so that the check does not depend on the order of the table.
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(urls[0], "HTTP://Ex.com/B.png");
    EXPECT_EQ(urls[1], "https://cdn.example/a.png");

    const std::string png = png_data_uri(4, 2);
    // The blanks around the address must be trimmed before its scheme is recognised.
    const auto embedded = parse("<img src=' " + png + " ' alt=e>");
    const auto& item = std::get<ImageItem>(only_paragraph(embedded).items[0]);
    const auto* picture = std::get_if<std::shared_ptr<const DecodedPicture>>(&item.source);
    ASSERT_TRUE(picture);
    EXPECT_EQ((*picture)->frame.size(), QSize(4, 2));

    // Without ";base64" the data is percent-encoded text, which takes another decoding path than
    // the PNG above.
    const std::string svg = "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='8' height='8'%3E"
                            "%3Crect width='8' height='8' fill='red'/%3E%3C/svg%3E";
    const auto svg_doc = parse("<img src=\"" + svg + "\" alt=s>");
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const DecodedPicture>>(
        std::get<ImageItem>(only_paragraph(svg_doc).items[0]).source));

    // Padding may be missing, but the URL form of the alphabet ("-" and "_") is refused.
    EXPECT_EQ(decode_base64("aGk"), "hi");
    EXPECT_EQ(decode_base64("aGk="), "hi");
    EXPECT_FALSE(decode_base64("aGl"));  // stray low bits
    EXPECT_FALSE(decode_base64("a-_k"));
    // Broken escapes stay as written: "%41" becomes A, while "%zz" and the cut-off "%4" pass
    // through.
    EXPECT_EQ(percent_decode("%41%zz%4"), "A%zz%4");
    // The kind is judged by the leading bytes, not by a declared type. The search for an svg tag
    // gives up before 600 blanks.
    EXPECT_EQ(image_format_of_bytes("BM"), ImageKind::Bmp);
    EXPECT_EQ(image_format_of_bytes("GIF89a"), ImageKind::Gif);
    EXPECT_EQ(image_format_of_bytes("<?xml version='1.0'?><svg>"), ImageKind::Svg);
    EXPECT_FALSE(image_format_of_bytes(std::string(600, ' ') + "<svg>"));

    // Angle brackets are ignored on either side: the first key lacks them and its address has
    // them, the second the other way round. Case does count, so the third address matches no part
    // and stays as an unavailable picture with its place in the paragraph.
    InlineImages parts{{"logo@x", std::string()}, {"<b@x>", std::string()}};
    QImage image(3, 3, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    parts["logo@x"] = bytes.toStdString();
    parts["<b@x>"] = bytes.toStdString();
    const auto cid = parse_mail_html("<img src='cid:<logo@x>' alt=1><img src='cid:b@x' alt=2><img src='cid:LOGO@x' alt=3>",
                                     parts);
    const Paragraph& cids = only_paragraph(cid);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const DecodedPicture>>(std::get<ImageItem>(cids.items[0]).source));
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const DecodedPicture>>(std::get<ImageItem>(cids.items[1]).source));
    EXPECT_TRUE(std::holds_alternative<UnavailableImage>(std::get<ImageItem>(cids.items[2]).source));
}

TEST(MailDocument, ImageSourceTableHoldsAtMost128) {
    std::string html;
    // Addresses 0 to 128 are one more than the table holds. The last finds no room and becomes
    // unavailable, but the repeated number 5 still resolves, because it needs no new entry.
    for (int i = 0; i < 129; ++i) html += "<img src='https://x.example/" + std::to_string(i) + ".png' alt=i>";
    html += "<img src='https://x.example/5.png' alt=again>";
    const auto document = parse(html);
    EXPECT_EQ(document->remote_images.size(), 128u);
    const Paragraph& paragraph = only_paragraph(document);
    EXPECT_TRUE(std::holds_alternative<UnavailableImage>(std::get<ImageItem>(paragraph.items[128]).source));
    EXPECT_TRUE(std::holds_alternative<RemoteImageSource>(std::get<ImageItem>(paragraph.items[129]).source));
}

TEST(MailDocument, LayoutBudgetFlattensDeepTables) {
    const auto nested_tables = [](int depth, int paragraphs) {
        std::string html;
        // The tags stay open on purpose of brevity; the HTML parser closes them at the end of the
        // input.
        for (int i = 0; i < depth; ++i) html += "<table><tr><td>";
        for (int i = 0; i < paragraphs; ++i) html += "<p>t" + std::to_string(i) + "</p>";
        return html;
    };
    const auto three = parse(nested_tables(3, 1));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<TableBlock>>(three->blocks.at(0).kind));
    // Depth and content count together: three levels hold with one paragraph and are flattened
    // with sixteen, while a fourth level is flattened even with one.
    const auto heavy = parse(nested_tables(3, 16));
    EXPECT_EQ(heavy->blocks.size(), 16u);
    EXPECT_EQ(testing::outline(heavy->blocks).substr(0, 15), "p(\"t0\") p(\"t1\")");
    const auto four = parse(nested_tables(4, 1));
    EXPECT_EQ(testing::outline(four->blocks), "p(\"t0\")");

    std::string lists;
    for (int i = 0; i < 4; ++i) lists += "<ul><li>";
    lists += "x";
    EXPECT_TRUE(std::holds_alternative<ListBlock>(parse(lists)->blocks.at(0).kind));
    // Four levels of lists stay lists and a fifth flattens them all. Each marker then becomes a
    // paragraph of its own, placed before the content of its item.
    EXPECT_EQ(testing::outline(parse("<ul><li>" + lists)->blocks), "p(\"\u2022\") p(\"\u25e6\") p(\"\u25aa\") p(\"\u25aa\") p(\"\u25aa\") p(\"x\")");
    // Flattening covers the whole document: the shallow ordered list loses its structure too,
    // because of the deep one after it.
    EXPECT_EQ(testing::outline(parse("<ol><li>one</ol><ul><li>" + lists)->blocks).substr(0, 15), "p(\"1.\") p(\"one\"");
}

}  // namespace
}  // namespace quillery
