/*
 * Feeds JSON texts to read_update_feed and checks the release data or the error that comes back.
 * Accepted documents are compared member by member, with the optional platform entries and the
 * beta release tested for presence before they are read. Rejected documents are compared by the
 * start of their error text, since a position follows it. The last test measures how deeply a
 * document may nest, counting values the reader otherwise ignores.
 */
#include "updates/update_feed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A complete payload object with its four members, spliced as raw JSON after "windows": in the
// test below. It has to stay valid JSON by itself, because nothing is escaped when it is joined
// in.
const std::string kPayload =
    R"({"url":"https://example.org/p.exe","size":1048576,"sha256":"ab","signature":"c2ln"})";

TEST(UpdateFeed, ReadsEveryMember) {
    // Unknown members of several shapes are mixed in to show that they are skipped. The inner
    // "beta" has the number 5 as its version, which would be an invalid type if it were read as a
    // release, so a beta within a beta has to count as unknown. The spaces and line break after
    // the last brace must not count as trailing characters.
    const std::string body = R"({"extra":[1,{"deep":[]}],"version":"1.2.0","notes":"Note","url":"https://example.org/r",)"
                             R"("macos":null,"windows":)" + kPayload +
                             R"(,"beta":{"version":"1.3.0-beta.1","beta":{"version":5},"windows":{"url":"u","size":0,)"
                             R"("sha256":"","signature":"","more":{"x":1}}}}  )" "\n";
    auto feed = read_update_feed(body);
    ASSERT_TRUE(feed) << feed.error().full();
    EXPECT_EQ(feed->stable.version, "1.2.0");
    EXPECT_EQ(feed->stable.notes, "Note");
    EXPECT_EQ(feed->stable.url, "https://example.org/r");
    EXPECT_FALSE(feed->stable.macos);
    ASSERT_TRUE(feed->stable.windows);
    EXPECT_EQ(feed->stable.windows->size, 1048576u);
    EXPECT_EQ(feed->stable.windows->signature, "c2ln");
    ASSERT_TRUE(feed->beta);
    EXPECT_EQ(feed->beta->version, "1.3.0-beta.1");
    EXPECT_EQ(feed->beta->notes, "");
    ASSERT_TRUE(feed->beta->windows);
    // The reader takes a zero size and empty digest and signature as they come. Refusing such
    // values is the work of prepare_update_package, whose tests expect a size of 0 to fail.
    EXPECT_EQ(feed->beta->windows->size, 0u);
}

TEST(UpdateFeed, VersionAloneGivesAPlainRelease) {
    // For these three optional members null means the same as absence. The version keeps its outer
    // spaces, which matters because it is later signed byte for byte.
    auto feed = read_update_feed(R"({"version":" 1.0 ","url":null,"windows":null,"beta":null})");
    ASSERT_TRUE(feed) << feed.error().full();
    EXPECT_EQ(feed->stable.version, " 1.0 ");
    EXPECT_EQ(feed->stable.notes, "");
    EXPECT_FALSE(feed->stable.url);
    EXPECT_FALSE(feed->stable.windows);
    EXPECT_FALSE(feed->beta);
}

TEST(UpdateFeed, FaultsRejectTheWholeDocument) {
    struct Case {
        std::string body;
        std::string error;  // the start of the error text
    };
    // This object is already closed, so the case using it adds just the outer brace.
    const std::string pay_without_signature = R"({"url":"https://e/p","size":1,"sha256":"a"})";
    // A member set to null still counts as seen, so two nulls for "url" are a duplicate. Null is
    // refused for "version" and "notes", although a missing "notes" is fine. Sizes must be plain
    // unsigned integers: 1e6 is a whole number but is refused for its notation, -1 is an invalid
    // value, and 18446744073709551616 is 2 to the power 64, one more than 64 bits can hold, and is
    // reported as an invalid type.
    const std::vector<Case> cases = {
        {"{}", "missing field `version`"},
        {R"({"Version":"1.0"})", "missing field `version`"},
        {R"({"version":"1","version":"2"})", "duplicate field `version`"},
        {R"({"version":"1","notes":"a","notes":"b"})", "duplicate field `notes`"},
        {R"({"version":"1","url":null,"url":null})", "duplicate field `url`"},
        {R"({"version":"1","windows":null,"windows":null})", "duplicate field `windows`"},
        {R"({"version":"1","macos":null,"macos":null})", "duplicate field `macos`"},
        {R"({"version":"1","beta":null,"beta":null})", "duplicate field `beta`"},
        {R"({"version":"1","beta":{}})", "missing field `version`"},
        {R"({"version":"1","beta":{"version":"2","version":"3"}})", "duplicate field `version`"},
        {R"({"version":"1","windows":)" + pay_without_signature + "}", "missing field `signature`"},
        {R"({"version":"1","macos":{"size":1,"sha256":"a","signature":"s"}})", "missing field `url`"},
        {R"({"version":"1","windows":{"url":"u","url":"v","size":1,"sha256":"a","signature":"s"}})",
         "duplicate field `url`"},
        {R"({"version":"1","windows":{"url":"u","size":1,"size":1,"sha256":"a","signature":"s"}})",
         "duplicate field `size`"},
        {R"({"version":"1","notes":null})", "invalid type: null"},
        {R"({"version":null})", "invalid type: null"},
        {R"({"version":1})", "invalid type: integer `1`"},
        {R"({"version":"1","url":5})", "invalid type"},
        {R"({"version":"1","beta":"x"})", "invalid type"},
        {R"({"version":"1","windows":{"url":"u","size":-1,"sha256":"a","signature":"s"}})", "invalid value"},
        {R"({"version":"1","windows":{"url":"u","size":1.5,"sha256":"a","signature":"s"}})", "invalid type"},
        {R"({"version":"1","windows":{"url":"u","size":1e6,"sha256":"a","signature":"s"}})", "invalid type"},
        {R"({"version":"1","windows":{"url":"u","size":"1","sha256":"a","signature":"s"}})", "invalid type"},
        {R"({"version":"1","windows":{"url":"u","size":true,"sha256":"a","signature":"s"}})", "invalid type"},
        {R"({"version":"1","windows":{"url":"u","size":18446744073709551616,"sha256":"a","signature":"s"}})",
         "invalid type"},
        {R"({"version":"1"} {})", "trailing characters"},
        {R"({"version":"1"} x)", "trailing characters"},
        {R"(["1"])", "invalid type"},
        {R"("1.0")", "invalid type"},
        {R"({"version":"1")", "EOF"},
        {"", "EOF"},
    };
    for (const auto& c : cases) {
        auto feed = read_update_feed(c.body);
        // ASSERT leaves the test when a body is accepted by mistake, so error() below is read from
        // a failed result.
        ASSERT_FALSE(feed) << c.body;
        EXPECT_THAT(feed.error().full(), StartsWith(c.error)) << c.body;
    }
}

TEST(UpdateFeed, ErrorsCarryTheirPosition) {
    // The repeated member stands on the third line of this text. The check asks that a position is
    // given, not which one, so the numbers may change without failing here.
    auto feed = read_update_feed("{\n  \"version\": \"1\",\n  \"version\": \"2\"\n}");
    ASSERT_FALSE(feed);
    EXPECT_THAT(feed.error().full(), HasSubstr(" at line "));
}

// Builds arrays inside one another, so nested(2) gives "[[]]" and the argument equals the depth
// added.
std::string nested(int levels) { return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']'); }

TEST(UpdateFeed, NestingIsLimitedTo127Levels) {
    // The top-level object is the first level.
    EXPECT_TRUE(read_update_feed(R"({"version":"1","x":)" + nested(126) + "}"));
    // One object plus 127 arrays makes 128 levels, one too many, while 126 arrays reach exactly
    // 127. The arrays sit in the unknown member "x", so the limit has to hold for skipped values
    // too.
    EXPECT_FALSE(read_update_feed(R"({"version":"1","x":)" + nested(127) + "}"));
    // Inside "beta" two objects are already open, so 125 arrays reach the same 127 levels and 126
    // go past them. The beta release does not start a count of its own.
    EXPECT_TRUE(read_update_feed(R"({"version":"1","beta":{"version":"2","x":)" + nested(125) + "}}"));
    EXPECT_FALSE(read_update_feed(R"({"version":"1","beta":{"version":"2","x":)" + nested(126) + "}}"));
}

}  // namespace
}  // namespace quillery
