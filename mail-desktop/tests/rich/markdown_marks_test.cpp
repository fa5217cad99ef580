/*
 * Checks the conversion of Markdown into plain text plus runs that say how many bytes carry which
 * marks. Neighbouring stretches with equal marks must come out as one run, and the runs must cover
 * the text.
 */
#include "rich/markdown_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rich_fixtures.h"

namespace quillery {
namespace {

TEST(ParseMarkdown, BoldBulletAndItalicOverTwoLines) {
    const MarkedText parsed = parse_markdown("**Ciao**\r\n  - primo *secondo*");
    EXPECT_EQ(parsed.text, "Ciao\n\u2022 primo secondo");
    // "\n", the bullet (4 bytes) and "primo " are one plain run.
    EXPECT_EQ(parsed.marks, (RichText{{run(4, "b"), run(11), run(7, "i")}}));
    EXPECT_TRUE(marks_fit(parsed.marks, parsed.text));
}

TEST(ParseMarkdown, Table) {
    struct Case {
        std::string markdown;
        std::string text;
        RichText marks;
    };
    // Marks must close on their own line, so "**a\nb**" loses its stars and stays plain. Lengths
    // are bytes: three bullet lines of 3 + 1 + 1 and two line breaks make the run of 17, and
    // "caffè " counts 7.
    const std::vector<Case> cases = {
        {"", "", {}},
        {"a * b", "a * b", {{run(5)}}},
        {"a *b", "a *b", {{run(4)}}},
        {"**word", "word", {{run(4)}}},
        {"__word__", "word", {{run(4, "b")}}},
        {"**word__ x", "word x", {{run(4, "b"), run(2)}}},
        {"_word_", "_word_", {{run(6)}}},
        {"a *b c* d", "a b c d", {{run(2), run(3, "i"), run(2)}}},
        {"***both***", "both", {{run(4, "bi")}}},
        {"**a\nb**", "a\nb", {{run(3)}}},
        {"x  \ny\t\r\n", "x\ny\n", {{run(4)}}},
        {"* a\n\u2022 b\n    - c", "\u2022 a\n\u2022 b\n\u2022 c", {{run(17)}}},
        {"-a\n1. a", "-a\n1. a", {{run(7)}}},
        {"  text", "  text", {{run(6)}}},
        {"caff\xC3\xA8 *\xC3\xA8*", "caff\xC3\xA8 \xC3\xA8", {{run(7), run(2, "i")}}},
        {"a\rb", "a\rb", {{run(3)}}},
    };
    for (const Case& c : cases) {
        const MarkedText parsed = parse_markdown(c.markdown);
        EXPECT_EQ(parsed.text, c.text) << c.markdown;
        EXPECT_EQ(parsed.marks, c.marks) << c.markdown;
        // Checked apart from the expected runs, so a wrong length written in the table is caught
        // too.
        EXPECT_TRUE(marks_fit(parsed.marks, parsed.text)) << c.markdown;
    }
}

}  // namespace
}  // namespace quillery
