/*
 * Checks how the style elements of a mail become rules, and how those rules become declarations
 * for elements. The helpers run the whole path: HTML is parsed to a tree, the sheets are collected
 * into a map keyed by node, and one element's entry is flattened to text that is easy to compare.
 * Other tests call the rule reader and the selector functions directly on strings. The limits are
 * probed from both sides, so changing one means changing the numbers here.
 */
#include "mail_html/css_selector.h"
#include "mail_html/style_sheets.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

// The tree is absent when the HTML exceeds the node limit, so callers must stay under 20000 nodes;
// the largest mails below have about 12000.
HtmlTree tree_of(std::string_view html) { return *parse_html_tree(html, 20000).tree; }

std::vector<NodeId> elements_with_tag(const HtmlTree& tree, std::string_view tag) {
    std::vector<NodeId> out;
    for (NodeId id = 0; id < tree.nodes.size(); ++id)
        if (tree[id].is_element() && tree[id].tag == tag) out.push_back(id);
    return out;
}

// The sheet declarations of the first element with the tag, as "property=value" texts.
std::vector<std::string> declarations_of(std::string_view html, std::string_view tag) {
    const HtmlTree tree = tree_of(html);
    const auto sheets = collect_sheet_declarations(tree);
    EXPECT_TRUE(sheets);
    std::vector<std::string> out;
    // Ids are scanned in ascending order, so at(0) is the lowest one, and it throws if the tag is
    // not in the tree. An element that no rule matched has no entry in the map, which gives an
    // empty list.
    const auto found = sheets->find(elements_with_tag(tree, tag).at(0));
    if (found == sheets->end()) return out;
    for (const auto& declaration : found->second) out.push_back(declaration.property + "=" + declaration.value);
    return out;
}

using Strings = std::vector<std::string>;

TEST(StyleSheets, RulesAtRulesAndComments) {
    struct Case {
        const char* sheet;
        Strings expected;  // for the first p
    };
    const Case cases[] = {
        {"p { color: red } @media screen { p { color: blue } }", {"color=red"}},
        {"@import url(a.css); p { font-weight: bold }", {"font-weight=bold"}},
        {"a:hover { color: red } p::first-line { color: red }", {}},
        {"/* a */ p { color: red }", {"color=red"}},
        {"p { color: red } /* unclosed", {"color=red"}},
        {"<!-- p { color: red } -->", {"color=red"}},
        {"/*/ p { color: red } */ p { color: blue }", {"color=blue"}},
        {"p { color: red } p { color: blue }", {"color=red", "color=blue"}},
        {".c { color: green } p { color: red } p { color: blue }", {"color=red", "color=blue", "color=green"}},
        {"p { color: red", {}},
        {"p { nonsense }", {}},
        {"p:nth-child(2n+1) { color: red }", {"color=red"}},
        {"p:unknown-state { color: red }", {}},
        {"div > p { color: red } body p { width: 1px } div + p { color: blue }", {"color=red", "width=1px"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        const std::string html = std::string("<style>") + c.sheet + "</style><div><p class=c>x</p></div>";
        EXPECT_EQ(declarations_of(html, "p"), c.expected);
    }
}

TEST(StyleSheets, SpecificityCountsCharacters) {
    EXPECT_EQ(css::selector_specificity("p"), 1u);
    EXPECT_EQ(css::selector_specificity(".x"), 10u);
    EXPECT_EQ(css::selector_specificity("#main .x"), 110u);
    // The tag gives 1, the colon 10 and the dot inside the parentheses 10, so the argument of :not
    // counts as well as the pseudo-class itself.
    EXPECT_EQ(css::selector_specificity("a:not(.b)"), 21u);
    EXPECT_EQ(css::selector_specificity("td[align]"), 11u);
    EXPECT_EQ(css::selector_specificity("div p"), 2u);
    EXPECT_EQ(css::selector_specificity("ul > li"), 2u);
}

TEST(StyleSheets, SelectorListsLimitsAndSizes) {
    std::vector<StyleRule> rules;
    // A selector list becomes one rule per selector, each with its own specificity, so the parts
    // can be ordered separately.
    read_sheet_rules("div, .x, #y { margin: 0 }", rules);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].specificity, 1u);
    EXPECT_EQ(rules[1].specificity, 10u);
    EXPECT_EQ(rules[2].specificity, 100u);

    rules.clear();
    std::string sheet;
    for (int i = 0; i < 399; ++i) sheet += "p { color: red }\n";
    // The 399 rules plus this list of two would make 401. The cap of 400 falls inside the list: p
    // is kept and div is dropped.
    sheet += "p, div { color: blue }";
    read_sheet_rules(sheet, rules);
    EXPECT_EQ(rules.size(), 400u);
    EXPECT_EQ(rules.back().selector.compounds[0].tag, "p");

    // The dot and the added letters count towards the length: 1 + 254 + 1 = 256, and 257 with the
    // second letter.
    const std::string long_name(254, 'a');
    rules.clear();
    read_sheet_rules("." + long_name + "b { color: red } ." + long_name + "bc { color: red }", rules);
    EXPECT_EQ(rules.size(), 1u);  // 256 bytes kept, 257 dropped

    rules.clear();
    // The text between the braces is measured with its spaces: "color:red" has 9 characters, which
    // makes exactly 16384. One more space below drops the whole rule instead of shortening it.
    const std::string exact = "p {" + std::string(16384 - 9, ' ') + "color:red}";
    read_sheet_rules(exact, rules);
    EXPECT_EQ(rules.size(), 1u);
    rules.clear();
    read_sheet_rules("p {" + std::string(16384 - 8, ' ') + "color:red}", rules);
    EXPECT_TRUE(rules.empty());

    rules.clear();
    // At 11 characters each, 200 declarations take 2200, far below the body limit, so only the
    // count limit acts here. The rule survives with its first 128.
    std::string two_hundred = "p {";
    for (int i = 0; i < 200; ++i) two_hundred += "color: red;";
    read_sheet_rules(two_hundred + "}", rules);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].declarations.size(), 128u);
}

TEST(StyleSheets, SelectorEngineMatchesStandardForms) {
    const HtmlTree tree = tree_of(
        "<div id=main class='a b'><p lang=en-GB>1</p><p data-x=\"hello world\">2</p><span>3</span><p>4</p></div>");
    struct Case {
        const char* selector;
        std::size_t matches;
    };
    // The star finds 8 because the parser supplies html, head and body around the five written
    // elements. For nth-last-child(odd), counting from the end puts the p elements at 1, 3 and 4,
    // so two match.
    const Case cases[] = {
        {"p", 3},           {"#main p", 3},         {".a.b > p", 3},        {"p + span", 1},
        {"p ~ p", 2},       {"p:first-child", 1},   {"p:last-of-type", 1},  {"[lang|=en]", 1},
        {"[data-x~=world]", 1}, {"[data-x^=hel]", 1}, {"[data-x$=\"rld\"]", 1}, {"p:not(:first-child)", 2},
        {"*", 8},           {"div:only-child", 1},  {"p:nth-of-type(2)", 1}, {"P", 3},
        {"body > div", 1},  {":root", 1},           {"span:empty", 0},      {"p:nth-last-child(odd)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const auto selector = css::parse_selector(c.selector);
        ASSERT_TRUE(selector);
        EXPECT_EQ(css::select_elements(*selector, tree).size(), c.matches);
    }
    for (const char* bad : {"", "p >", "> p", "p..a", "[x", ":nth-child(x)", "#1a", "p | q", "a:hover("})
        EXPECT_FALSE(css::parse_selector(bad)) << bad;
}

TEST(StyleSheets, BudgetsRefuseTheMail) {
    // Blank text counts too: 262144 bytes of sheet pass, and one more refuses the whole collection
    // rather than cutting the sheet.
    const std::string exact = "<style>" + std::string(262144, ' ') + "</style>";
    EXPECT_TRUE(collect_sheet_declarations(tree_of(exact)));
    const std::string over = "<style>" + std::string(262145, ' ') + "</style>";
    EXPECT_FALSE(collect_sheet_declarations(tree_of(over)));

    // This mail and the next differ only in a third declaration, so the refusal depends on
    // declarations times matched elements: roughly 12000 × 2 = 24000 passes and 12000 × 3 = 36000
    // does not.
    std::string many = "<style>* { color: red; font-size: 14px }</style>";
    for (int i = 0; i < 11990; ++i) many += "<b></b>";
    EXPECT_TRUE(collect_sheet_declarations(tree_of(many)));
    std::string heavy = "<style>* { color: red; font-size: 14px; width: 1px }</style>";
    for (int i = 0; i < 11990; ++i) heavy += "<b></b>";
    EXPECT_FALSE(collect_sheet_declarations(tree_of(heavy)));
}

}  // namespace
}  // namespace quillery
