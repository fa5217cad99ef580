// CSS selectors as mail style sheets use them, matched over the mail's own
// HTML tree: type, universal, id, class and attribute selectors, the
// structural pseudo-classes and :not(), joined by the four combinators.
// Interaction states and pseudo-elements are not selectors here.
#pragma once

#include "mail_html/html_tree.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery::css {

struct Compound;

struct AttributeTest {
    enum class Op : std::uint8_t { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };
    std::string name;  // lower case
    Op op = Op::Exists;
    std::string value;
    bool ignore_case = false;
};

struct NthTest {
    long a = 0, b = 0;
    bool of_type = false, from_end = false;
};

struct SimpleTest {
    enum class Kind : std::uint8_t { Id, Class, Attribute, Nth, Root, Empty, Link, OnlyChild, OnlyOfType, Not };
    Kind kind = Kind::Id;
    std::string name;  // id or class
    AttributeTest attribute;
    NthTest nth;
    std::vector<Compound> alternatives;  // :not(...)
};

struct Compound {
    std::string tag;  // lower case; empty for any element
    std::vector<SimpleTest> tests;
};

enum class Combinator : std::uint8_t { Descendant, Child, NextSibling, LaterSibling };

// Compounds from left to right; combinators[i] joins compounds[i] and [i + 1].
struct Selector {
    std::vector<Compound> compounds;
    std::vector<Combinator> combinators;
};

// Nothing when the text is not a selector this engine understands.
std::optional<Selector> parse_selector(std::string_view text);

// Every element the selector matches, in document order.
std::vector<NodeId> select_elements(const Selector& selector, const HtmlTree& tree);

// Counted over the selector's characters: 100 per "#", 10 per ".", ":" or
// "[", 1 per type name at the start of a compound.
std::uint32_t selector_specificity(std::string_view text);

}  // namespace quillery::css
