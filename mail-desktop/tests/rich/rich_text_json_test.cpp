/*
 * Checks the JSON form of runs, an array of pairs of a byte length and an object of format keys.
 * marks_to_json writes one fixed compact form, while marks_from_json accepts variations in blanks
 * and key order. A fault gives nullopt for the whole text, which differs from the empty but valid
 * result of "[]".
 */
#include "rich/rich_text_json.h"

#include <gtest/gtest.h>

#include <string>

#include "rich_fixtures.h"

namespace quillery {
namespace {

TEST(MarksJson, WritesPairsWithoutBlanks) {
    EXPECT_EQ(marks_to_json(RichText{{run(12), run(4, "bi")}}), R"([[12,{}],[4,{"b":true,"i":true}]])");
    EXPECT_EQ(marks_to_json(RichText{}), "[]");
}

TEST(MarksJson, WritesTheKeysInTheirFixedOrder) {
    EXPECT_EQ(marks_to_json(RichText{{run(3, "suib", "https://example.com")}}),
              R"([[3,{"b":true,"i":true,"u":true,"s":true,"a":"https://example.com"}]])");
}

TEST(MarksJson, RoundTripsLinksThatNeedEscaping) {
    const RichText marks{{run(2, "u", "https://example.com/?q=\"a\\b\"&x=\xC3\xA9"), run(1), run(7, "s")}};
    const std::string json = marks_to_json(marks);
    EXPECT_EQ(marks_from_json(json), marks) << json;
}

TEST(MarksJson, WritingMalformedBytesInALinkDoesNotFail) {
    // The lone byte FF is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD, so such a
    // link does not survive a round trip.
    const std::string json = marks_to_json(RichText{{run(1, "", "https://x.org/\xFF")}});
    EXPECT_EQ(json, "[[1,{\"a\":\"https://x.org/\xEF\xBF\xBD\"}]]");
}

TEST(MarksJson, ReadsBlanksAnyKeyOrderAndUnknownKeys) {
    struct Case {
        const char* text;
        RichText expected;
    };
    // A null link and a false flag read the same as a missing key. The "b" nested inside the
    // unknown "x" does not make the run bold. The last length is 2^64 - 1, the largest that fits.
    for (const Case& c : {
             Case{"[]", {}},
             Case{" \n[ ]\t", {}},
             Case{R"([[3,{"a":"https://example.com","s":true,"u":true,"i":true,"b":true}]])",
                  {{run(3, "bius", "https://example.com")}}},
             Case{" [ [ 2 , { \"i\" : true } ] ,\r\n[0,{}] ] ", {{run(2, "i"), run(0)}}},
             Case{R"([[1,{"x":{"y":[1,2,{"b":true}]},"b":true,"z":null}]])", {{run(1, "b")}}},
             Case{R"([[1,{"a":null,"b":false}]])", {{run(1)}}},
             Case{R"([[18446744073709551615,{}]])", {{run(18446744073709551615u)}}},
         }) {
        EXPECT_EQ(marks_from_json(c.text), c.expected) << c.text;
    }
}

TEST(MarksJson, RefusesTheWholeTextOnAnyFault) {
    // Lengths must be plain whole numbers up to 2^64 - 1; one more is refused rather than wrapped.
    // A repeated key is a fault even if it is unknown or its first value was null.
    for (const char* text : {
             "",
             "   ",
             "{}",
             "null",
             "[1]",
             "[[1]]",
             "[[1,{},2]]",
             "[[{},1]]",
             "[[-1,{}]]",
             "[[1.5,{}]]",
             "[[1e2,{}]]",
             "[[18446744073709551616,{}]]",
             "[[\"1\",{}]]",
             "[[1,[]]]",
             "[[1,null]]",
             R"([[1,{"b":true,"b":true}]])",
             R"([[1,{"a":null,"a":"https://x.org"}]])",
             R"([[1,{"x":1,"b":true,"x":2}]])",
             R"([[1,{"b":1}]])",
             R"([[1,{"b":"true"}]])",
             R"([[1,{"a":5}]])",
             "[[1,{}],]",
             "[[1,{}]",
             "[[1,{}]] x",
             "[][]",
             "[[1,{}]]]",
             R"([[1,{"x":tru}]])",
         }) {
        EXPECT_EQ(marks_from_json(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace quillery
