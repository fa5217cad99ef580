// The parsed HTML of one mail as a plain tree in document order: what the
// style sheets match against and the element walk reads. Built from the
// HTML parser's output and independent of it afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xffffffffu;

struct HtmlNode {
    enum class Kind : std::uint8_t { Document, Element, Text, Other };
    Kind kind = Kind::Other;
    std::string tag;   // elements: the lower-case local name
    std::string text;  // text nodes
    std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case, in source order
    NodeId parent = kNoNode;
    std::vector<NodeId> children;
    // Elements: 1-based position among the element siblings, and among
    // those of the same tag, with the two counts.
    std::uint32_t sibling_index = 0, sibling_count = 0, type_index = 0, type_count = 0;

    bool is_element() const { return kind == Kind::Element; }
};

struct HtmlTree {
    // Node ids follow document order; nodes[0] is the document.
    std::vector<HtmlNode> nodes;
    NodeId root = kNoNode;  // the first element child of the document

    const HtmlNode& operator[](NodeId id) const { return nodes[id]; }
    const std::string* attribute(NodeId id, std::string_view name) const;
    // Every text below the node, joined in order.
    std::string text_content(NodeId id) const;
};

struct ParsedHtml {
    std::optional<HtmlTree> tree;  // none when the node limit was passed
    std::size_t node_count = 0;    // every node the parser left in the tree, the doctype included
};

// Parses `html` as a whole document. A tree of more than `max_nodes` nodes is
// counted but not built.
ParsedHtml parse_html_tree(std::string_view html, std::size_t max_nodes);

}  // namespace quillery
