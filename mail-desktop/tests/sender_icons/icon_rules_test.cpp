/*
 * Checks the rules that turn a sender's domain and a page's link tags into a list of icon URLs,
 * without any network. The domain tests cover cleaning, parent domains and cache file names. The
 * link tests follow a tag through its stages: attributes are parsed and decoded, a tag becomes a
 * candidate with a score, and a page's candidates become an ordered, capped list.
 */
#include <gtest/gtest.h>

#include "sender_icons/icon_domain.h"
#include "sender_icons/link_tags.h"

using namespace quillery;
using namespace quillery::sender_icons;

// Spaces around the name and trailing dots go and letters become lowercase before the checks.
// Reserved names are judged by the last label, so "site.test" fails while "testing.com" passes. A
// name with non-ASCII letters is refused, though its xn-- form is accepted.
TEST(IconDomain, NormalisesAndValidates) {
    // A DNS label may have 63 bytes, so this pair sits on either side of the limit.
    const std::string label63(63, 'a');
    const std::string label64(64, 'a');
    // Each round adds 10 bytes, so 25 rounds give 250 and "com" makes 253, the longest name
    // accepted. A leading "x" makes 254 while its label is still only 10 bytes long, so the total
    // length alone causes the refusal.
    std::string long_domain;
    while (long_domain.size() < 250) long_domain += "abcdefghi.";
    long_domain += "com";  // 253 bytes
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"  Example.COM.. ", "example.com"},
        {"mail.Example.org.", "mail.example.org"},
        {"localhost", std::nullopt},
        {"printer.local", std::nullopt},
        {"site.test", std::nullopt},
        {"www.example", std::nullopt},
        {"a.invalid", std::nullopt},
        {"b.localhost", std::nullopt},
        {"testing.com", "testing.com"},
        {"nodot", std::nullopt},
        {"a..b.com", std::nullopt},
        {"-a.com", std::nullopt},
        {"a-.com", std::nullopt},
        {label63 + ".com", label63 + ".com"},
        {label64 + ".com", std::nullopt},
        {"xn--bcher-kva.de", "xn--bcher-kva.de"},
        {"bücher.de", std::nullopt},
        {long_domain, long_domain},
        {"x" + long_domain, std::nullopt},
        {"under_score.com", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_icon_domain(c.text), c.expected) << c.text;
}

// Parents come from dropping the leftmost label until two remain, nearest parent first; a
// two-label domain has none.
TEST(IconDomain, ParentsAndFileNames) {
    EXPECT_EQ(parent_icon_domains("a.b.example.co"), (std::vector<std::string>{"b.example.co", "example.co"}));
    EXPECT_TRUE(parent_icon_domains("example.com").empty());
    EXPECT_EQ(icon_file_path("/c", "mail.example.com"), std::filesystem::path("/c/mail.example.com.png"));
    // Slashes become underscores, so a name with "../" in it still gives a single file directly
    // inside the folder.
    EXPECT_EQ(icon_file_path("/c", "../x/y"), std::filesystem::path("/c/.._x_y.png"));
}

// Decoding is a single pass: "&amp;quot;" stops at "&quot;" and is not decoded again to a quote
// mark. "&lt;" is not one of the four and stays as written.
TEST(LinkTags, DecodesOnlyTheFourEntitiesOnce) {
    EXPECT_EQ(decode_attribute_entities("&amp;quot;"), "&quot;");
    EXPECT_EQ(decode_attribute_entities("a&quot;b&#39;c&#38;d&lt;"), "a\"b'c&d&lt;");
    // Attribute names are matched without case and a repeated one overwrites the earlier, so rel
    // ends as "icon x". Unquoted values are not read at all.
    const auto attributes = parse_link_attributes(R"(<LINK REL='Icon' href="/a?x=1&amp;y=2" rel="icon x">)");
    EXPECT_EQ(attributes.at("rel"), "icon x");
    EXPECT_EQ(attributes.at("href"), "/a?x=1&y=2");
    EXPECT_TRUE(parse_link_attributes("<link rel=icon href=/favicon.png>").empty());
}

// The score is the first number in sizes, so "16x16 32x32" gives 16. Without a number it is 180
// for a touch icon, 150 for an SVG and 32 otherwise. A mask icon gets 1 whatever its size says. An
// accepted URL keeps an explicit :443.
TEST(LinkTags, CandidateRules) {
    const std::string base = "https://www.example.com/start/";
    const struct {
        std::string tag;
        std::optional<IconCandidate> expected;
    } cases[] = {
        {R"(<LINK REL="Shortcut ICON" HREF="  /img/fav.png ">)", IconCandidate{"https://www.example.com/img/fav.png", 32}},
        {R"(<link rel="icon" href="rel.png">)", IconCandidate{"https://www.example.com/start/rel.png", 32}},
        {R"(<link rel="apple-touch-icon" href="/t.png">)", IconCandidate{"https://www.example.com/t.png", 180}},
        {R"(<link rel="icon" sizes="192x192" href="/i.png">)", IconCandidate{"https://www.example.com/i.png", 192}},
        {R"(<link rel="icon" sizes="16x16 32x32" href="/i.png">)", IconCandidate{"https://www.example.com/i.png", 16}},
        {R"(<link rel="apple-touch-icon" sizes="any" href="/i.png">)", IconCandidate{"https://www.example.com/i.png", 180}},
        {R"(<link rel="icon" href="/v.SVG?x">)", IconCandidate{"https://www.example.com/v.SVG?x", 150}},
        {R"(<link rel="icon" sizes="512x512" href="/v.svg">)", IconCandidate{"https://www.example.com/v.svg", 512}},
        {R"(<link rel="mask-icon" sizes="512x512" href="/m.svg">)", IconCandidate{"https://www.example.com/m.svg", 1}},
        {R"(<link rel="stylesheet" href="/s.css">)", std::nullopt},
        {R"(<link rel="icon">)", std::nullopt},
        {R"(<link rel="icon" href="http://www.example.com/i.png">)", std::nullopt},
        {R"(<link rel="icon" href="https://www.example.com:8443/i.png">)", std::nullopt},
        {R"(<link rel="icon" href="https://www.example.com:443/i.png">)", IconCandidate{"https://www.example.com:443/i.png", 32}},
        {R"(<link rel="icon" href="https://user:pw@www.example.com/i.png">)", std::nullopt},
        {R"(<link rel="icon" href="data:image/png;base64,AAAA">)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(icon_candidate(c.tag, base), c.expected) << c.tag;
}

// Scores 192, 150, 57 and 1 set the order, not the place in the page, and the two fixed paths
// follow. The second /icon192.png tag adds no second entry, and the unquoted link is skipped.
TEST(LinkTags, UrlOrderOfOneHost) {
    const std::string page = R"(<html><head>
        <link rel="apple-touch-icon" sizes="57x57" href="/touch57.png">
        <link rel="icon" sizes="192x192" href="/icon192.png">
        <link rel="icon" href="/vector.svg">
        <link rel="mask-icon" href="/mask.svg" color="#000">
        <link rel="icon" sizes="10x10" href="/icon192.png">
        <link rel=icon href=/unquoted.png>
    </head></html>)";
    EXPECT_EQ(icon_urls_to_try(page, "https://example.com/"),
              (std::vector<std::string>{"https://example.com/icon192.png", "https://example.com/vector.svg",
                                        "https://example.com/touch57.png", "https://example.com/mask.svg",
                                        "https://example.com/apple-touch-icon.png",
                                        "https://example.com/favicon.ico"}));

    // Ten candidates of equal score keep their page order and are cut to eight, /i0.png to
    // /i7.png, which leaves no room for the fixed paths.
    std::string many;
    for (int i = 0; i < 10; ++i) many += "<link rel=\"icon\" href=\"/i" + std::to_string(i) + ".png\">";
    const auto urls = icon_urls_to_try(many, "https://example.com/");
    ASSERT_EQ(urls.size(), 8u);
    EXPECT_EQ(urls.back(), "https://example.com/i7.png");
}
