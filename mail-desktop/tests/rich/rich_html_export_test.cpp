/*
 * Checks the exact HTML that rich_html and rich_line_html give for a text and its runs. Plain
 * texts go through plain_html, which wraps them in one unformatted run, so the line and list tests
 * see only line handling; the later tests build runs by hand with run(). Run lengths count UTF-8
 * bytes, line feeds and list markers included, and must add up to the text's size for rich_html to
 * use them. rich_html wraps its result in a div, while rich_line_html returns the bare line. Whole
 * strings are compared, so attribute order and quoting matter.
 */
#include "rich/rich_html_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rich_fixtures.h"

namespace quillery {
namespace {

const std::string ul = "<ul style=\"margin:0;padding-left:24px\">";
const std::string ol = "<ol style=\"margin:0;padding-left:24px\">";

// For lists whose first number is not 1; a list that starts at 1 is expected as the plain ol tag
// without a start attribute.
std::string ol_from(const std::string& start) {
    return "<ol start=\"" + start + "\" style=\"margin:0;padding-left:24px\">";
}

std::string plain_html(const std::string& text) { return rich_html(text, RichText::plain(text.size())); }

TEST(RichHtml, LinesAreSeparatedByBreaks) {
    struct Case {
        std::string text;
        std::string html;
    };
    // Each line feed gives one br, also at the very end, and a carriage return stays in the text
    // as it is.
    for (const Case& c : {
             Case{"", "<div></div>"},
             Case{"a\nb", "<div>a<br>b</div>"},
             Case{"a\n", "<div>a<br></div>"},
             Case{"\n\na", "<div><br><br>a</div>"},
             Case{"a\r\nb", "<div>a\r<br>b</div>"},
         }) {
        EXPECT_EQ(plain_html(c.text), c.html) << c.text;
    }
}

TEST(RichHtml, ListLinesBecomeListsWithoutBreaksAroundThem) {
    struct Case {
        std::string text;
        std::string html;
    };
    // A marker has one to three digits, a dot and a blank, or a bullet and a blank. So "1234. c",
    // "- x" and "1.x" stay text, while a bullet with nothing after it still gives an empty item.
    // After 7 the list expects 8, so 123 needs a value attribute.
    for (const Case& c : {
             Case{"intro\n\u2022 one\n\u2022 two\nend",
                  "<div>intro" + ul + "<li>one</li><li>two</li></ul>end</div>"},
             Case{"1. a\n\u2022 b", "<div>" + ol + "<li>a</li></ol>" + ul + "<li>b</li></ul></div>"},
             Case{"1. a\n2. b", "<div>" + ol + "<li>a</li><li>b</li></ol></div>"},
             Case{"7. a\n123. b\n1234. c", "<div>" + ol_from("7") + "<li>a</li><li value=\"123\">b</li></ol>1234. c</div>"},
             Case{"\u2022 a\n\nb", "<div>" + ul + "<li>a</li></ul><br>b</div>"},
             Case{"\u2022 \n- x\n1.x", "<div>" + ul + "<li></li></ul>- x<br>1.x</div>"},
         }) {
        EXPECT_EQ(plain_html(c.text), c.html) << c.text;
    }
}

// What the composer shows stays in the HTML: the numbers typed, and empty
// lines next to lists, which a list's own line break would swallow.
TEST(RichHtml, ListsKeepTheirNumbersAndTheEmptyLinesBesideThem) {
    struct Case {
        std::string text;
        std::string html;
    };
    // A value attribute appears only where the typed number is not the previous one plus one: in
    // 1, 1, 2 the second item needs value 1 and the third follows by itself. An empty line ends a
    // list, so after two empty lines "3. c" opens a new list with start 3.
    for (const Case& c : {
             Case{"5. cinque\n6. sei", "<div>" + ol_from("5") + "<li>cinque</li><li>sei</li></ol></div>"},
             Case{"1. a\n1. b\n2. c", "<div>" + ol + "<li>a</li><li value=\"1\">b</li><li>c</li></ol></div>"},
             Case{"Paragrafo\n\n\u2022 a\n\u2022 b\n\n\u2022 c\n\nFine",
                  "<div>Paragrafo<br><br>" + ul + "<li>a</li><li>b</li></ul><br>" + ul + "<li>c</li></ul><br>Fine</div>"},
             Case{"\n\u2022 a", "<div><br>" + ul + "<li>a</li></ul></div>"},
             Case{"1. a\n2. b\n\n\n3. c", "<div>" + ol + "<li>a</li><li>b</li></ol><br><br>" + ol_from("3") +
                                               "<li>c</li></ol></div>"},
         }) {
        EXPECT_EQ(plain_html(c.text), c.html) << c.text;
    }
}

TEST(RichHtml, EscapesHostileText) {
    EXPECT_EQ(plain_html("<script>alert(\"x\") & 'y'</script>"),
              "<div>&lt;script&gt;alert(&quot;x&quot;) &amp; &#39;y&#39;&lt;/script&gt;</div>");
    // Control characters are neither dropped nor turned into markup.
    EXPECT_EQ(plain_html(std::string("a\0b\x1B[0m\x7F", 8)), std::string("<div>a\0b\x1B[0m\x7F</div>", 19));
}

TEST(RichHtml, EachRunHasItsOwnTagsInAFixedOrder) {
    const std::string text = "x<y" "link" "rest";
    // The order of the flag letters has no effect: "ib" and "su" still nest as a, b, i, u, s from
    // the outside in. The link's address is escaped like text.
    const RichText marks{{run(3, "b"), run(4, "ib", "https://example.com/?a=1&b=\"2\""), run(4, "su")}};
    EXPECT_EQ(rich_html(text, marks),
              "<div><b>x&lt;y</b>"
              "<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\"><b><i>link</i></b></a>"
              "<u><s>rest</s></u></div>");
    // Equal neighbours are still written as one run each.
    EXPECT_EQ(rich_line_html("abcd", RichText{{run(2, "b"), run(2, "b")}}), "<b>ab</b><b>cd</b>");
}

TEST(RichHtml, RunsAreCutAtLineBreaksAndListMarkers) {
    const std::string text = "ab\ncd\n\u2022 ef";
    // The bullet takes three bytes, so the run's length comes from text.size() and not from a
    // count of characters.
    EXPECT_EQ(rich_html(text, RichText{{run(text.size(), "b")}}),
              "<div><b>ab</b><br><b>cd</b>" + ul + "<li><b>ef</b></li></ul></div>");
}

TEST(RichHtml, RunsAcrossManyLinesKeepTheirPlaces) {
    const std::string text = "ab\ncd\n\u2022 ef\n\ngh";
    // The runs take in line feeds, the list marker and the empty fourth line.
    const RichText marks{{run(1), run(0, "u"), run(2, "b"), run(8, "i"), run(1), run(2, "s"), run(2)}};
    ASSERT_TRUE(marks_fit(marks, text));
    EXPECT_EQ(rich_html(text, marks),
              "<div>a<b>b</b><br><i>cd</i>" + ul + "<li><i>e</i>f</li></ul><br>gh</div>");
}

TEST(RichHtml, RunsThatDoNotFitAreIgnored) {
    // Three bytes of runs for four of text, or one refused link, drop all formatting, bold
    // included; the text is still escaped.
    const std::string text = "ab<c";
    EXPECT_EQ(rich_html(text, RichText{{run(3, "b")}}), "<div>ab&lt;c</div>");
    EXPECT_EQ(rich_html(text, RichText{{run(4, "b", "javascript:alert(1)")}}), "<div>ab&lt;c</div>");
    EXPECT_EQ(rich_html("", RichText{{run(1, "b")}}), "<div></div>");
}

TEST(RichHtml, ALinkThatNormalisationRefusesGetsNoAnchor) {
    // Unlike rich_html, the line function keeps the run's bold and drops just the link. The
    // address in the text does not become a link in its place.
    EXPECT_EQ(rich_line_html("go https://example.com", RichText{{run(22, "b", "javascript:alert(1)")}}),
              "<b>go https://example.com</b>");
    EXPECT_EQ(rich_line_html("x", RichText{{run(1, "", "example.com")}}),
              "<a href=\"https://example.com\">x</a>");
}

TEST(RichHtml, BareAddressesInPlainRunsBecomeLinks) {
    struct Case {
        std::string text;
        std::string html;
    };
    const std::string a = "<a href=\"https://example.com/a\">https://example.com/a</a>";
    // Closing punctuation at the end is left outside the link, but the same quote character inside
    // the address stays. At least two characters must follow the scheme, which must be in lower
    // case. A double quote, an angle bracket or a no-break space ends the address, while a control
    // character in it prevents the link altogether. No word boundary is needed in front, as
    // "xhttps" shows.
    for (const Case& c : {
             Case{"see https://example.com/a).", "see " + a + ")."},
             Case{"(https://example.com/a)!?", "(" + a + ")!?"},
             Case{"https://example.com/a https://example.com/a", a + " " + a},
             Case{"http://a and http://ab", "http://a and <a href=\"http://ab\">http://ab</a>"},
             Case{"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
             Case{"https://example.com/a\"onclick=\"x", a + "&quot;onclick=&quot;x"},
             Case{"https://example.com/a<script>", a + "&lt;script&gt;"},
             Case{"https://example.com/a\xC2\xA0z", a + "\xC2\xA0z"},
             Case{"https://example.com/a\x01z", "https://example.com/a\x01z"},
             Case{"https://example.com/?q=a&b='c'", "<a href=\"https://example.com/?q=a&amp;b=&#39;c\">"
                                                    "https://example.com/?q=a&amp;b=&#39;c</a>&#39;"},
             Case{"xhttps://example.com/a", "x" + a},
         }) {
        EXPECT_EQ(rich_line_html(c.text, RichText::plain(c.text.size())), c.html) << c.text;
    }
}

TEST(RichHtml, BareAddressesStayInsideTheirRun) {
    const std::string text = "https://example.com/ab";
    EXPECT_EQ(rich_line_html(text, RichText{{run(20), run(2, "b")}}),
              "<a href=\"https://example.com/\">https://example.com/</a><b>ab</b>");
}

}  // namespace
}  // namespace quillery
