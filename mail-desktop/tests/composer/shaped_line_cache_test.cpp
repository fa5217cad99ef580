// The text input's cache of shaped lines, which keeps a keystroke in a long
// composer body from shaping every line again: a line is found again only
// under the same text, runs, style and width, and an entry lives through one
// shaping that does not use it (a measure at another width), not two.
#include "input/shaped_line_cache.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

qui::ShapedText shaped(const QString& text) { return qui::ShapedText::shape(text, {}, {}, {}); }

TEST(ShapedLineCache, KeysTellTextRunsStyleAndWidthApart) {
    const qui::ResolvedTextStyle base;
    qui::TextRun bold{5, {}};
    bold.style.font_weight = 700;
    const std::uint64_t plain = ShapedLineCache::key("Ciao!", base, {{5, {}}}, 600.0);
    EXPECT_EQ(plain, ShapedLineCache::key("Ciao!", base, {{5, {}}}, 600.0));
    EXPECT_NE(plain, ShapedLineCache::key("Ciao?", base, {{5, {}}}, 600.0));
    EXPECT_NE(plain, ShapedLineCache::key("Ciao!", base, {bold}, 600.0));
    EXPECT_NE(plain, ShapedLineCache::key("Ciao!", base, {{5, {}}}, 601.0));
    EXPECT_NE(plain, ShapedLineCache::key("Ciao!", base, {{5, {}}}, std::nullopt));
    qui::ResolvedTextStyle larger = base;
    larger.font_size = 15;
    EXPECT_NE(plain, ShapedLineCache::key("Ciao!", larger, {{5, {}}}, 600.0));
}

TEST(ShapedLineCache, AnEntryOutlivesOneShapingWithoutUseButNotTwo) {
    qui::testing::ensure_app();
    ShapedLineCache cache;
    cache.begin();
    cache.keep(1, "a", shaped("a"));
    cache.end();
    cache.begin();
    cache.keep(2, "b", shaped("b"));
    cache.end();
    cache.begin();
    EXPECT_TRUE(cache.find(1, "a")) << "unused by one shaping only";
    EXPECT_TRUE(cache.find(2, "b"));
    EXPECT_FALSE(cache.find(2, "c")) << "same digest, other text";
    cache.end();
    cache.begin();
    cache.end();
    cache.begin();
    cache.end();
    cache.begin();
    EXPECT_FALSE(cache.find(1, "a"));
    EXPECT_FALSE(cache.find(2, "b"));
    cache.end();
}

}  // namespace
}  // namespace quillery::test
