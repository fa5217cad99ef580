// The HTML quotation and forward header of a sent answer, and the original
// HTML inside it written out again without anything active.
#include "composer/quote_block.h"
#include "composer/safe_quoted_html.h"
#include "local_zone.h"

#include <date/date.h>
#include "mail_html/html_tree.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Checks how an original message is quoted in the HTML of an answer or a forward. safe_quoted_html
// parses markup and writes it again without its active parts, body_inner_html cuts out what lies
// between the body tags, and quote_block_html puts the result under an intro line or a forward
// header. The helper's name, subject and text contain characters that HTML must escape, and
// without an HTML body the plain text is what gets quoted.
MailMessage original(std::optional<std::string> html) {
    MailMessage m;
    m.subject = "Conti <2025>";
    m.fromName = "Anna & Co";
    m.fromAddress = "anna@studio.it";
    m.date = UtcTime(date::sys_days(date::year(2025) / 3 / 3) + std::chrono::hours(13) + std::chrono::minutes(5));
    m.textBody = "Riga uno\nRiga <due>";
    m.htmlBody = std::move(html);
    return m;
}

// A script disappears with its content, while a form loses only its own tags: the paragraph inside
// it stays, though the button goes together with its label. A refused address costs the element
// just that attribute, so the link's text remains.
TEST(SafeQuotedHtml, LeavesOutWhatIsActive) {
    struct Case {
        const char* html;
        const char* expected;
    };
    // The scheme is recognised despite a leading blank, mixed case or a tab inside it, as in "
    // JaVa\tScRiPt:". Unclosed elements are closed in the output and stray end tags dropped.
    const Case cases[] = {
        {"<p>Ciao <b>Marco</b></p>", "<p>Ciao <b>Marco</b></p>"},
        {"<p onclick=\"x()\" style=\"color:red\">A</p>", "<p style=\"color:red\">A</p>"},
        {"<script>alert(1)</script><p>B</p>", "<p>B</p>"},
        {"<iframe src=\"https://x.it\"></iframe><object data=\"x.swf\"></object><embed src=\"y\">C", "C"},
        {"<form action=\"https://x.it\"><input name=q><button>Vai</button><p>D</p></form>", "<p>D</p>"},
        {"<a href=\"javascript:alert(1)\">E</a>", "<a>E</a>"},
        {"<a href=\" JaVa\tScRiPt:alert(1)\">E</a>", "<a>E</a>"},
        {"<a href=\"vbscript:x\">E</a><img src=\"file:///etc/passwd\">", "<a>E</a><img>"},
        {"<a href=\"https://x.it/?a=1&amp;b=2\">F</a>", "<a href=\"https://x.it/?a=1&amp;b=2\">F</a>"},
        {"<a href=\"mailto:a@b.it\">G</a><img src=\"cid:logo@x\"><img src=\"data:image/png;base64,AA\">",
         "<a href=\"mailto:a@b.it\">G</a><img src=\"cid:logo@x\"><img src=\"data:image/png;base64,AA\">"},
        {"<a href=\"#sopra\">H</a>", "<a href=\"#sopra\">H</a>"},
        {"<img srcset=\"https://x.it/a.png 1x, javascript:y 2x\" alt=\"I\">", "<img alt=\"I\">"},
        {"<div>unclosed <span>J", "<div>unclosed <span>J</span></div>"},
        {"</div></blockquote><p>K", "<p>K</p>"},
        {"<p title='a\"b'>L &lt;tag&gt;</p>", "<p title=\"a&quot;b\">L &lt;tag&gt;</p>"},
        {"<svg onload=\"x()\"><a xlink:href=\"javascript:x\">M</a></svg>", "<svg><a>M</a></svg>"},
        {"<style>p{color:red}</style><p>N</p>", "<style>p{color:red}</style><p>N</p>"},
        {"<!-- nota --><p>O</p>", "<p>O</p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(safe_quoted_html(c.html), c.expected) << c.html;
}

// A second pass has to change nothing. If the output parsed into a different tree, text that was
// harmless after the first pass could become markup for the reader's parser.
TEST(SafeQuotedHtml, OutputParsesBackToTheSameMarkup) {
    // Mixes unclosed cells, paragraphs and options with foreign elements. The script inside the
    // textarea is mere text to an HTML parser, yet not even the word may remain.
    const std::string hostile =
        "<table><tr><td>1<td>2</table><p>a<p>b<ul><li>x<li>y</ul><select><option>z</select>"
        "<math><mi onmouseover=\"x\">q</mi></math><textarea></p><script>alert(1)</script></textarea>";
    const std::string once = safe_quoted_html(hostile);
    EXPECT_EQ(once.find("script"), std::string::npos);
    EXPECT_EQ(once.find("onmouseover"), std::string::npos);
    EXPECT_EQ(safe_quoted_html(once), once);
}

TEST(SafeQuotedHtml, MarkupBeyondTheNodeBudgetTravelsAsEscapedText) {
    std::string huge;
    // Each round adds an element and a text node, about 220,000 nodes in all, which is more than
    // the budget admits.
    for (int i = 0; i < 110'000; ++i) huge += "<i>x</i>";
    huge += "<script>alert(1)</script><p>fine &amp; done</p>";
    const std::string out = safe_quoted_html(huge);
    // Past the budget the tags go and the text stays in one div. The script's content is left out
    // even then, and the ampersand is still escaped.
    EXPECT_TRUE(out.starts_with("<div>xxx")) << out.substr(0, 40);
    EXPECT_EQ(out.find("<i>"), std::string::npos);
    EXPECT_EQ(out.find("alert"), std::string::npos);
    EXPECT_TRUE(out.ends_with("fine &amp; done</div>")) << out.substr(out.size() - 40);
}

// The wrapper tags are cut whatever their case, then the handler and the script are removed, so
// only the paragraph reaches the blockquote. Name and address are escaped in the intro.
TEST(QuoteBlockHtml, AnswerQuotesTheCleanedBodyUnderItsIntro) {
    LocalZone zone("Europe/Rome");
    const MailMessage message =
        original("<HTML><Body class=\"x\"><p onclick=\"steal()\">Testo</p><script>x()</script></BODY></html>");
    // The word "quoted" does not turn up in the result: the HTML is made from the message, and
    // this text only has to be non-empty.
    const std::string block = quote_block_html({&message, "quoted", false, "it"});
    EXPECT_EQ(block,
              "<br><br><div style=\"color:#5f5f69;font-size:13px;\">Il giorno lunedì 3 marzo 2025 alle ore 14:05 "
              "Anna &amp; Co &lt;anna@studio.it&gt; ha scritto:</div><blockquote style=\"margin:6px 0 0 4px;"
              "border-left:2px solid #d4d4d8;padding-left:12px;\"><p>Testo</p></blockquote>");
}

// With no HTML body the plain text is escaped and its line break becomes <br>. 13:05 UTC appears
// as 14:05 in Rome.
TEST(QuoteBlockHtml, ForwardHasFourHeaderLinesThenTheBodyUnframed) {
    LocalZone zone("Europe/Rome");
    const MailMessage message = original(std::nullopt);
    EXPECT_EQ(quote_block_html({&message, "quoted", true, "it"}),
              "<br><br><div style=\"color:#5f5f69;font-size:13px;\">---------- Messaggio inoltrato ----------<br>"
              "Da: Anna &amp; Co &lt;anna@studio.it&gt;<br>Data: lunedì 3 marzo 2025 alle ore 14:05<br>"
              "Oggetto: Conti &lt;2025&gt;<br><br></div><div>Riga uno<br>Riga &lt;due&gt;</div>");
}

// Either one missing is enough to give an empty string, without the leading line breaks.
TEST(QuoteBlockHtml, NothingWithoutOriginalOrQuotation) {
    const MailMessage message = original(std::nullopt);
    EXPECT_EQ(quote_block_html({&message, "", false, "it"}), "");
    EXPECT_EQ(quote_block_html({nullptr, "quoted", true, "it"}), "");
}

TEST(BodyInnerHtml, CutsBetweenTheBodyTagsInAnyCase) {
    struct Case {
        const char* html;
        const char* expected;
    };
    // The cut runs from the opening tag to the last closing one, so "a</body>b" comes out whole. A
    // closing tag before the opening one is ignored, a missing one means the rest of the text, and
    // an unfinished "<body" leaves the input as it is.
    const Case cases[] = {
        {"<p>whole</p>", "<p>whole</p>"},
        {"<html><BODY bgcolor=\"#fff\">in</Body></html>", "in"},
        {"<body>a</body>b</body>c", "a</body>b"},
        {"<body>open only", "open only"},
        {"<body", "<body"},
        {"</body><body>x", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(body_inner_html(c.html), c.expected) << c.html;
}

}  // namespace
}  // namespace quillery::test
