// The plain body's analysis: links (where they start and end, and as parts
// of the text), quote ranges around links, and CR LF line ends.
#include "reader/plain_body.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

// Keeps the order of body.links, so a case fails on a wrong order as well as on a wrong link.
std::vector<std::string> urls(const PlainBody& body) {
    std::vector<std::string> out;
    for (const PlainLink& link : body.links) out.push_back(link.url);
    return out;
}

TEST(PlainBody, LinksEndBeforeSpacesQuotesBracketsAndTrailingPunctuation) {
    struct Case {
        std::string text;
        std::vector<std::string> links;
    };
    // Only punctuation at the very end is cut: in d?x=1!?; the last three characters go and the
    // inner question mark stays. The scheme must be in lower case but may follow a letter
    // directly, and a no-break space ends a link like a plain one.
    const std::vector<Case> cases{
        {"vedi (https://esempio.it/a).", {"https://esempio.it/a"}},
        {"<https://esempio.it/b>", {"https://esempio.it/b"}},
        {"\"http://esempio.it/c\"", {"http://esempio.it/c"}},
        {"fine: https://esempio.it/d?x=1!?; dopo", {"https://esempio.it/d?x=1"}},
        {"http://a b", {}},    // 8 bytes: no link
        {"http://ab c", {"http://ab"}},  // 9 bytes
        {"HTTPS://ESEMPIO.IT", {}},
        {"parolahttps://dentro.it", {"https://dentro.it"}},
        {"due https://uno.it e http://due.it\u00a0fine", {"https://uno.it", "http://due.it"}},
    };
    for (const Case& c : cases) EXPECT_EQ(urls(build_plain_body(c.text)), c.links) << c.text;
}

TEST(PlainBody, QuotedLinesAreMutedAroundTheirLinks) {
    // By bytes, the quoted line starts at 5, its link covers 12 to 32 and the line ends at 36, so
    // the muted ranges are 5 to 12 and 32 to 36. The line " >no" starts with a space and is no
    // quote; the lone > at the end gives 42 to 43.
    const PlainBody body = build_plain_body("ciao\n> vedi https://esempio.it/x qui\n >no\n>");
    const std::string& text = *body.text;
    ASSERT_EQ(body.links.size(), 1u);
    const PlainLink& link = body.links[0];
    EXPECT_EQ(text.substr(link.start, link.end - link.start), "https://esempio.it/x");
    const std::size_t line = text.find('>');
    const std::size_t line_end = text.find('\n', line);
    const std::vector<ByteRange> expected{{line, link.start}, {link.end, line_end}, {text.size() - 1, text.size()}};
    EXPECT_EQ(body.quote_ranges, expected);
}

TEST(PlainBody, CrLfTextGivesTheOffsetsOfTheLfText) {
    // The last CR has no LF after it and stands in both inputs, so the two differ in their CR LF
    // pairs alone.
    const PlainBody crlf = build_plain_body("> a\r\nhttps://esempio.it\r\nfine\r");
    const PlainBody lf = build_plain_body("> a\nhttps://esempio.it\nfine\r");
    EXPECT_EQ(*crlf.text, *lf.text);
    EXPECT_EQ(crlf.links, lf.links);
    EXPECT_EQ(crlf.quote_ranges, lf.quote_ranges);
    EXPECT_TRUE(build_plain_body("").links.empty());
}

TEST(PlainBody, EachLinkIsAPartOfTheTextAtItsUtf16Place) {
    // The first character takes four bytes in UTF-8 but two units in UTF-16, so the first link
    // starts at byte 10 and at unit 8. The accented letter inside that link shifts the second one
    // further, to byte 30 and unit 27.
    const PlainBody body = build_plain_body("\xF0\x9F\x93\x8E vedi https://uno.it/\xC3\xA8 e\nhttp://due.it/x fine");
    const QString shown = QString::fromStdString(*body.text);
    ASSERT_TRUE(body.link_parts);
    ASSERT_EQ(body.link_parts->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const qui::InlinePart& part = (*body.link_parts)[i];
        EXPECT_EQ(part.name.toStdString(), body.links[i].url);
        EXPECT_EQ(part.target.toStdString(), body.links[i].url);
        // Cuts by UTF-16 units with end exclusive; byte offsets used here would give the wrong
        // piece of text.
        EXPECT_EQ(shown.mid(part.begin, part.end - part.begin), part.name);
        EXPECT_EQ(part.role, qui::AccessibleRole::Link);
        EXPECT_TRUE(part.press);
    }
}

}  // namespace
}  // namespace quillery
