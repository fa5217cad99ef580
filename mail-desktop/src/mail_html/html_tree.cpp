/*
 * Parses HTML with Gumbo and copies the result into an HtmlTree that owns its strings, so the
 * parser's output can be freed on return. parse_html_tree counts the nodes first and builds only
 * when the count is within the limit. build_tree then converts node by node, and number_siblings
 * runs after it, because it needs complete child lists. The traversals keep their own stacks, so
 * deep nesting costs heap memory and not call stack.
 */
#include "mail_html/html_tree.h"

#include "mail_html/css_values.h"

#include <gumbo.h>

#include <memory>
#include <unordered_map>

namespace quillery {

namespace {

// The default options fit here because parse_html_tree changes only max_errors in its copy, which
// leaves the allocation functions the same.
struct GumboDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// Counting and building both go through this function, so they visit the same nodes. Null means
// the node type has no children.
const GumboVector* children_of(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
    return nullptr;
}

// The lower-case name of an element the parser does not know, from its source text.
std::string unknown_tag_name(const GumboElement& element) {
    std::string_view source(element.original_tag.data ? element.original_tag.data : "", element.original_tag.length);
    if (source.starts_with('<')) source.remove_prefix(1);
    // The name ends at a slash, a closing bracket or white space, so "<O:P class=x>" gives "o:p"
    // and "<foo/>" gives "foo".
    std::size_t end = 0;
    while (end < source.size() && source[end] != '/' && source[end] != '>' && source[end] != ' ' &&
           source[end] != '\t' && source[end] != '\n' && source[end] != '\r' && source[end] != '\f')
        ++end;
    return css::ascii_lower(source.substr(0, end));
}

std::string tag_name(const GumboElement& element) {
    if (element.tag == GUMBO_TAG_UNKNOWN) return unknown_tag_name(element);
    return gumbo_normalized_tagname(element.tag);
}

// Counted without recursion: mail nests deeply.
std::size_t count_nodes(const GumboOutput& output) {
    // Gumbo keeps the doctype as a flag on the document, so it is added by hand and gets no
    // HtmlNode. An empty page with a doctype counts 5 (doctype, document, html, head, body) but
    // builds 4 nodes.
    std::size_t count = output.document->v.document.has_doctype ? 1 : 0;
    std::vector<const GumboNode*> stack{output.document};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        ++count;
        if (const GumboVector* children = children_of(node))
            for (unsigned i = 0; i < children->length; ++i) stack.push_back(static_cast<const GumboNode*>(children->data[i]));
    }
    return count;
}

// Copies one node without its children, which build_tree links as it reaches them.
HtmlNode convert(const GumboNode* node, NodeId parent) {
    HtmlNode out;
    out.parent = parent;
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT: out.kind = HtmlNode::Kind::Document; break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        out.kind = HtmlNode::Kind::Element;
        out.tag = tag_name(node->v.element);
        const GumboVector& attributes = node->v.element.attributes;
        out.attributes.reserve(attributes.length);
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            // The parser can deliver mixed-case names, such as viewBox in SVG, while
            // HtmlTree::attribute compares exactly.
            out.attributes.emplace_back(css::ascii_lower(attribute->name), attribute->value);
        }
        break;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        out.kind = HtmlNode::Kind::Text;
        out.text = node->v.text.text;
        break;
    // Comments, for example, keep an id and a place among the children but carry no text.
    default: out.kind = HtmlNode::Kind::Other; break;
    }
    return out;
}

// Positions among element siblings, for the structural pseudo-classes.
void number_siblings(HtmlTree& tree) {
    // The keys point into the nodes' tag strings, which stay put because the node vector does not
    // grow here.
    std::unordered_map<std::string_view, std::uint32_t> per_tag;
    for (HtmlNode& parent : tree.nodes) {
        if (parent.children.empty()) continue;
        per_tag.clear();
        std::uint32_t count = 0;
        // Two passes are needed, as the totals are known only after the first. For the children p,
        // text, b, p the last p gets index 3 of 3 among elements and 2 of 2 among its type.
        for (const NodeId id : parent.children) {
            HtmlNode& child = tree.nodes[id];
            if (!child.is_element()) continue;
            child.sibling_index = ++count;
            child.type_index = ++per_tag[child.tag];
        }
        for (const NodeId id : parent.children) {
            HtmlNode& child = tree.nodes[id];
            if (!child.is_element()) continue;
            child.sibling_count = count;
            child.type_count = per_tag[child.tag];
        }
    }
}

// Pre-order, so that node ids follow document order.
HtmlTree build_tree(const GumboOutput& output, std::size_t node_count) {
    HtmlTree tree;
    tree.nodes.reserve(node_count);
    std::vector<std::pair<const GumboNode*, NodeId>> stack{{output.document, kNoNode}};
    while (!stack.empty()) {
        // The entry is copied, since pop_back destroys it.
        const auto [node, parent] = stack.back();
        stack.pop_back();
        // A node's id is its position at the moment it is added. Parents are added before their
        // children, so the parent's entry already exists.
        const auto id = static_cast<NodeId>(tree.nodes.size());
        tree.nodes.push_back(convert(node, parent));
        if (parent != kNoNode) tree.nodes[parent].children.push_back(id);
        // Children are pushed last to first, so the first is popped next and its whole subtree
        // gets ids before its sibling does.
        if (const GumboVector* children = children_of(node))
            for (unsigned i = children->length; i-- > 0;) stack.emplace_back(static_cast<const GumboNode*>(children->data[i]), id);
    }
    number_siblings(tree);
    // nodes[0] exists because the stack starts with the document. Without an element child, root
    // stays kNoNode.
    for (const NodeId child : tree.nodes[0].children) {
        if (tree.nodes[child].is_element()) {
            tree.root = child;
            break;
        }
    }
    return tree;
}

}  // namespace

// The name must be given in lower case. The first match wins, and the pointer is valid only as
// long as the tree's nodes are unchanged.
const std::string* HtmlTree::attribute(NodeId id, std::string_view name) const {
    for (const auto& [key, value] : nodes[id].attributes)
        if (key == name) return &value;
    return nullptr;
}

std::string HtmlTree::text_content(NodeId id) const {
    std::string out;
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        const HtmlNode& node = nodes[stack.back()];
        stack.pop_back();
        if (node.kind == HtmlNode::Kind::Text) out += node.text;
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

ParsedHtml parse_html_tree(std::string_view html, std::size_t max_nodes) {
    GumboOptions options = kGumboDefaultOptions;
    // Parse errors are not read, so none are recorded.
    options.max_errors = 0;
    std::unique_ptr<GumboOutput, GumboDeleter> output(gumbo_parse_with_options(&options, html.data(), html.size()));
    ParsedHtml parsed;
    parsed.node_count = count_nodes(*output);
    if (parsed.node_count <= max_nodes) parsed.tree = build_tree(*output, parsed.node_count);
    return parsed;
}

}  // namespace quillery
