// The texts of a mail that the reader must show, read straight from its HTML
// tree: the renderer's own style rules decide what is hidden (the skipped
// tags, the hidden attribute, invisible styles, text too small to read,
// content nested past the depth limit, text outside a list's items or a
// table's cells), but not its walk, builders or layout, so a run lost
// anywhere on the way to the screen shows as a text missing here.
#pragma once

#include "mail_html/element_style.h"
#include "mail_html/element_walk.h"
#include "mail_html/parse_mail_html.h"
#include "mail_html/text_style.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace quillery::testing {

class VisibleTexts {
public:
    // The text nodes shown, in document order; the fallback's text for a
    // mail over the safety limits.
    static std::vector<std::string> of(std::string_view html) {
        const std::vector<std::string> fallback{std::string(kSafeLimitsText)};
        if (html.size() > kMaxMailHtmlBytes) return fallback;
        ParsedHtml parsed = parse_html_tree(html, kMaxMailHtmlNodes);
        if (!parsed.tree) return fallback;
        const auto sheets = collect_sheet_declarations(*parsed.tree);
        if (!sheets) return fallback;
        const InlineImages none;
        BuildContext context(*parsed.tree, *sheets, none);
        VisibleTexts walk(context);
        walk.element(parsed.tree->root, TextStyle{}, 0);
        return std::move(walk.texts_);
    }

private:
    explicit VisibleTexts(BuildContext& context) : context_(context), tree_(context.tree) {}

    const std::string& tag(NodeId node) const { return tree_[node].tag; }

    // The element's own style when it is shown at all.
    std::optional<ElementStyle> shown_style(NodeId node, float parent_font_size) const {
        const ElementStyle style =
            compute_element_style(context_.sheet_declarations, tree_, node, tag(node), parent_font_size);
        if (style.is_invisible()) return std::nullopt;
        return style;
    }

    void element(NodeId node, const TextStyle& parent, std::uint32_t depth) {
        if (depth > kMaxWalkDepth || is_skipped_tag(tag(node)) || tree_.attribute(node, "hidden")) return;
        const auto style = shown_style(node, parent.font_size);
        if (!style || tag(node) == "br" || tag(node) == "img" || tag(node) == "hr") return;
        const TextStyle own = resolve_text_style(context_, node, tag(node), *style, parent);
        if (tag(node) == "table") return table(node, own, depth);
        if ((tag(node) == "ul" || tag(node) == "ol" || tag(node) == "dir" || tag(node) == "menu") && !is_inline_list(node, own))
            return list(node, own, depth);
        children(node, own, depth);
    }

    void children(NodeId node, const TextStyle& style, std::uint32_t depth) {
        for (const NodeId child : tree_[node].children) {
            const HtmlNode& each = tree_[child];
            if (each.is_element()) element(child, style, depth + 1);
            else if (each.kind == HtmlNode::Kind::Text && !std::isnan(style.font_size) && style.font_size >= 2)
                texts_.push_back(each.text);
        }
    }

    // A list whose first item flows inline is walked as a box of its children.
    bool is_inline_list(NodeId list, const TextStyle& own) const {
        for (const NodeId child : tree_[list].children) {
            if (!tree_[child].is_element() || tag(child) != "li") continue;
            const auto display =
                compute_element_style(context_.sheet_declarations, tree_, child, "li", own.font_size).display;
            return display == DisplayKind::Inline || display == DisplayKind::InlineBlock;
        }
        return false;
    }

    // Only the items show: text written between them does not.
    void list(NodeId node, const TextStyle& own, std::uint32_t depth) {
        TextStyle item_style = own;
        item_style.list_depth = static_cast<std::uint8_t>(std::min(own.list_depth + 1, 255));
        for (const NodeId child : tree_[node].children) {
            if (!tree_[child].is_element() || is_skipped_tag(tag(child))) continue;
            if (tag(child) != "li") {
                element(child, item_style, depth + 1);
                continue;
            }
            if (const auto style = shown_style(child, own.font_size))
                children(child, resolve_text_style(context_, child, "li", *style, item_style), depth + 1);
        }
    }

    // Only the cells of the table's rows and of its row groups show.
    void table(NodeId node, const TextStyle& own, std::uint32_t depth) {
        for (const NodeId child : tree_[node].children) {
            if (!tree_[child].is_element()) continue;
            if (tag(child) == "tr") row(child, own, depth);
            if (tag(child) != "thead" && tag(child) != "tbody" && tag(child) != "tfoot") continue;
            if (!shown_style(child, own.font_size)) continue;
            for (const NodeId tr : tree_[child].children)
                if (tree_[tr].is_element() && tag(tr) == "tr") row(tr, own, depth);
        }
    }

    void row(NodeId tr, const TextStyle& table_style, std::uint32_t depth) {
        const auto style = shown_style(tr, table_style.font_size);
        if (!style) return;
        const TextStyle row_style = resolve_text_style(context_, tr, "tr", *style, table_style);
        for (const NodeId cell : tree_[tr].children) {
            if (!tree_[cell].is_element() || (tag(cell) != "td" && tag(cell) != "th")) continue;
            if (const auto cell_style = shown_style(cell, row_style.font_size))
                children(cell, resolve_text_style(context_, cell, tag(cell), *cell_style, row_style), depth + 1);
        }
    }

    BuildContext& context_;
    const HtmlTree& tree_;
    std::vector<std::string> texts_;
};

}  // namespace quillery::testing
