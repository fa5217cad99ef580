/*
 * Rebuilds message HTML from a parsed tree, writing only what the lists below let through. The
 * writer walks the tree with its own stack and decides for each node whether to drop it, keep only
 * its content or write it with filtered attributes. Attribute values that hold a link go through
 * the same scheme test that is offered to other callers. When the parser yields no tree, the text
 * alone is escaped and returned.
 */
#include "composer/safe_quoted_html.h"

#include "core/ascii.h"
#include "mail_html/html_tree.h"
#include "text/html_text.h"
#include "text/plain_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillery {

namespace {

// Generous: the writer is linear, the limit only bounds memory.
constexpr std::size_t kNodeLimit = 200'000;

// Left out with everything inside them.
constexpr std::array<std::string_view, 22> kDropped{
    "script", "noscript", "iframe", "frame", "frameset", "noframes", "object", "embed", "applet", "param", "input",
    "button", "select", "textarea", "option", "optgroup", "datalist", "keygen", "template", "meta", "link", "base"};
// The tags left out while their content stays.
constexpr std::array<std::string_view, 4> kUnwrapped{"html", "body", "form", "noembed"};
// Written without a closing tag; children the tree may hold for them are not written either.
constexpr std::array<std::string_view, 12> kVoid{"area", "br",       "col",     "hr",    "img",   "source",
                                                 "track", "wbr", "basefont", "bgsound", "image", "spacer"};
// A new attribute that carries a link must be added here, or keep_attribute passes its value
// without a scheme test.
constexpr std::array<std::string_view, 15> kUrlAttributes{"href", "src", "action", "formaction", "background",
                                                          "poster", "cite", "longdesc", "lowsrc", "dynsrc",
                                                          "data", "codebase", "xlink:href", "ping", "usemap"};
constexpr std::array<std::string_view, 5> kAllowedSchemes{"http", "https", "mailto", "cid", "data"};

// Compares exactly, so only lower-case names match the lists.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::ranges::find(list, name) != list.end();
}

// Upper-case letters are refused, so an attribute spelled "OnClick" is dropped by this test even
// though the "on" prefix test would miss it.
bool is_name(std::string_view name) {
    if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z'))) return false;
    return std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

// Quotes stay as they are because this text only lands between tags; attribute values use
// escape_html instead.
std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Takes the part of each comma-separated candidate before its first blank as the link. One refused
// candidate drops the whole attribute: "a.png 1x, javascript:x 2x" fails on the second.
bool srcset_allowed(std::string_view value) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        std::string_view candidate = value.substr(0, comma);
        while (!candidate.empty() && static_cast<unsigned char>(candidate.front()) <= 0x20) candidate.remove_prefix(1);
        if (!is_allowed_quoted_url(candidate.substr(0, candidate.find_first_of(" \t\n\r\f")))) return false;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return true;
}

bool keep_attribute(std::string_view name, std::string_view value) {
    if (!is_name(name) || name.starts_with("on")) return false;
    if (name == "srcset") return srcset_allowed(value);
    return !listed(kUrlAttributes, name) || is_allowed_quoted_url(value);
}

// Serves for a single write(), which moves the output away. The tree is held by reference and must
// outlive the writer.
class Writer {
public:
    explicit Writer(const HtmlTree& tree) : tree_(tree) {}

    std::string write() {
        for (const NodeId id : tree_[0].children) push(id);
        while (!stack_.empty()) {
            // Copied before the pop, as visit() pushes onto the same vector and may reallocate it.
            const Step step = stack_.back();
            stack_.pop_back();
            if (step.closing) {
                out_ += "</" + tree_[step.id].tag + ">";
                continue;
            }
            visit(step.id);
        }
        return std::move(out_);
    }

private:
    struct Step {
        NodeId id;
        bool closing;
    };

    void push(NodeId id) { stack_.push_back({id, false}); }
    // Pushed in reverse, so the first child ends on top of the stack and is written first.
    void push_children(NodeId id) {
        const auto& children = tree_[id].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) push(*it);
    }

    void visit(NodeId id) {
        const HtmlNode& node = tree_[id];
        if (node.kind == HtmlNode::Kind::Text) {
            out_ += inside_style(node) ? style_text(node.text) : escape_text(node.text);
            return;
        }
        // Comments and other non-elements end here. A dropped element returns before its children
        // are pushed, which removes the whole subtree.
        if (!node.is_element() || listed(kDropped, node.tag)) return;
        if (node.tag == "head") {
            // Only the style sheets of the head travel, as the body's own would.
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
                if (tree_[*it].is_element() && tree_[*it].tag == "style") push(*it);
            return;
        }
        // A tag whose name cannot be written loses only the tag; its content is still visited and
        // filtered.
        if (listed(kUnwrapped, node.tag) || !is_name(node.tag)) {
            push_children(id);
            return;
        }
        out_ += "<" + node.tag;
        for (const auto& [name, value] : node.attributes)
            if (keep_attribute(name, value)) out_ += " " + name + "=\"" + escape_html(value) + "\"";
        out_ += ">";
        if (listed(kVoid, node.tag)) return;
        // The closing step goes below the children and is reached once all of them are written.
        // For a paragraph holding "a" and a bold "b", the stack from the top is "a", the bold
        // element, the paragraph's end.
        stack_.push_back({id, true});
        push_children(id);
    }

    bool inside_style(const HtmlNode& node) const {
        return node.parent != kNoNode && tree_[node.parent].tag == "style";
    }

    // A sheet is written as it came unless it could close its element early.
    static std::string style_text(std::string_view text) {
        // A sheet with "<" is left out whole, since entities are not decoded inside a style
        // element and escaping would alter it. A ">" may stay, as in "ul > li".
        return text.find('<') == std::string_view::npos ? std::string(text) : std::string();
    }

    const HtmlTree& tree_;
    std::vector<Step> stack_;
    std::string out_;
};

}  // namespace

// Blanks and controls are removed first, so a scheme split by a tab or line feed is still
// recognised. A colon counts as the end of a scheme only when it comes before "/", "?" and "#":
// "a/b:c" is relative, while "java script:x" is read as "javascript" and refused.
bool is_allowed_quoted_url(std::string_view url) {
    std::string cleaned;
    for (const char c : url)
        if (static_cast<unsigned char>(c) > 0x20) cleaned += c;
    const std::size_t end = cleaned.find_first_of(":/?#");
    if (end == std::string::npos || cleaned[end] != ':') return true;
    return listed(kAllowedSchemes, ascii::to_lower(std::string_view(cleaned).substr(0, end)));
}

std::string safe_quoted_html(std::string_view html) {
    const ParsedHtml parsed = parse_html_tree(html, kNodeLimit);
    if (!parsed.tree) return text_to_html(html_to_text(html));
    return Writer(*parsed.tree).write();
}

}  // namespace quillery
