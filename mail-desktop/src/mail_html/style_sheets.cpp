/*
 * Turns the text of a mail's style elements into a list of declarations for each matched element.
 * collect_sheet_declarations takes the sheets in node order, cleans each one and has
 * read_sheet_rules cut it into blocks, whose selectors all land in one shared rule list. That list
 * is then sorted and matched against the tree. Cleaning has to come first, as the reader finds
 * braces by plain search and knows nothing of comments. Reaching the rule limit only leaves out
 * further rules, while passing a byte or applied budget gives up the whole result.
 */
#include "mail_html/style_sheets.h"

#include <algorithm>

namespace quillery {

namespace {

// `part` must not be empty: the search would then match without moving on and never end.
void remove_all(std::string& text, std::string_view part) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(part, at)) != std::string::npos; at = found + part.size())
        out.append(text, at, found - at);
    out.append(text, at);
    text = std::move(out);
}

// The marker counts anywhere in the selector, so "a:hover span" is left out as well.
bool is_state_or_pseudo_element(std::string_view selector) {
    for (const std::string_view marker : {":hover", ":active", ":focus", ":visited", "::"})
        if (selector.find(marker) != std::string_view::npos) return true;
    return false;
}

std::vector<css::CssDeclaration> rule_declarations(std::string_view block) {
    std::vector<css::CssDeclaration> out;
    std::size_t start = 0;
    // `start` may equal the size, which gives one last empty piece. Without a final semicolon
    // `end` is the size: "color:red" is read as 0 to 9, then `start` is 10 and the loop ends.
    while (start <= block.size() && out.size() < css::kMaxDeclarations) {
        const std::size_t end = std::min(block.find(';', start), block.size());
        if (auto declaration = css::parse_declaration(block.substr(start, end - start)))
            out.push_back(std::move(*declaration));
        start = end + 1;
    }
    return out;
}

// Each selector of a comma list becomes a rule of its own, with its own specificity and a copy of
// the declarations. One that is refused drops out alone; the others of the list stay.
void add_selectors(std::string_view prelude, const std::vector<css::CssDeclaration>& declarations,
                   std::vector<StyleRule>& rules) {
    std::size_t start = 0;
    while (start <= prelude.size()) {
        if (rules.size() >= kMaxStyleRules) return;
        const std::size_t end = std::min(prelude.find(',', start), prelude.size());
        const std::string_view piece = css::trim(prelude.substr(start, end - start));
        start = end + 1;
        if (piece.empty() || piece.size() > kMaxSelectorBytes || is_state_or_pseudo_element(piece)) continue;
        auto selector = css::parse_selector(piece);
        if (!selector) continue;
        rules.push_back({std::move(*selector), css::selector_specificity(piece), declarations});
    }
}

// The flat 48 makes many tiny declarations count too: "color" with "red" weighs 5 + 3 + 48 = 56.
std::size_t rule_weight(const StyleRule& rule) {
    std::size_t weight = 0;
    for (const css::CssDeclaration& declaration : rule.declarations)
        weight += declaration.property.size() + declaration.value.size() + 48;
    return weight;
}

}  // namespace

std::string clean_sheet(std::string_view sheet) {
    std::string out;
    out.reserve(sheet.size());
    std::size_t at = 0;
    while (at < sheet.size()) {
        const std::size_t open = sheet.find("/*", at);
        if (open == std::string_view::npos) {
            out.append(sheet.substr(at));
            break;
        }
        out.append(sheet.substr(at, open - at));
        const std::size_t close = sheet.find("*/", open + 2);
        if (close == std::string_view::npos) break;
        at = close + 2;
    }
    remove_all(out, "<!--");
    remove_all(out, "-->");
    return out;
}

void read_sheet_rules(std::string_view sheet, std::vector<StyleRule>& rules) {
    std::size_t at = 0;
    while (rules.size() < kMaxStyleRules) {
        while (at < sheet.size() && (sheet[at] == ' ' || sheet[at] == '\t' || sheet[at] == '\n' ||
                                     sheet[at] == '\r' || sheet[at] == '\f'))
            ++at;
        const std::size_t open = sheet.find('{', at);
        if (open == std::string_view::npos) return;
        const std::string_view prelude = css::trim(sheet.substr(at, open - at));
        if (prelude.starts_with('@')) {
            // A semicolon before the first brace ends a statement such as @import, and what
            // follows it belongs to the next rule. Reading resumes right after the semicolon; the
            // pointer difference works because `prelude` is a view into `sheet`.
            if (const std::size_t semicolon = prelude.find(';'); semicolon != std::string_view::npos) {
                at = static_cast<std::size_t>(prelude.data() - sheet.data()) + semicolon + 1;
                continue;
            }
            // Braces are counted from the opening one, so rules nested in an at-rule are skipped
            // with it: "@media x { p { } }" goes 1, 2, 1, 0.
            int depth = 0;
            std::size_t end = open;
            for (; end < sheet.size(); ++end) {
                if (sheet[end] == '{') ++depth;
                else if (sheet[end] == '}' && --depth == 0) break;
            }
            if (end >= sheet.size()) return;
            at = end + 1;
            continue;
        }
        const std::size_t close = sheet.find('}', open + 1);
        if (close == std::string_view::npos) return;
        const std::string_view block = sheet.substr(open + 1, close - open - 1);
        // Moved on before the checks below, so that a block they skip is not read again.
        at = close + 1;
        if (block.size() > css::kMaxDeclarationText) continue;
        const std::vector<css::CssDeclaration> declarations = rule_declarations(block);
        if (declarations.empty()) continue;
        add_selectors(prelude, declarations, rules);
    }
}

std::optional<SheetDeclarations> collect_sheet_declarations(const HtmlTree& tree) {
    std::vector<StyleRule> rules;
    std::size_t sheet_bytes = 0;
    for (NodeId id = 0; id < tree.nodes.size() && rules.size() < kMaxStyleRules; ++id) {
        if (!tree[id].is_element() || tree[id].tag != "style") continue;
        // Counted before the text is copied.
        std::vector<NodeId> stack{id};
        while (!stack.empty()) {
            const HtmlNode& node = tree[stack.back()];
            stack.pop_back();
            if (node.kind == HtmlNode::Kind::Text) sheet_bytes += node.text.size();
            stack.insert(stack.end(), node.children.begin(), node.children.end());
        }
        // The sum runs over all style elements of the mail, not over each sheet.
        if (sheet_bytes > kMaxSheetBytes) return std::nullopt;
        read_sheet_rules(clean_sheet(tree.text_content(id)), rules);
    }
    // The sort must be stable: rules of equal specificity keep the order they were read in, so the
    // later one is also applied later.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const StyleRule& a, const StyleRule& b) { return a.specificity < b.specificity; });

    SheetDeclarations out;
    std::size_t applied_weight = 0, applied_count = 0;
    for (const StyleRule& rule : rules) {
        const std::size_t weight = rule_weight(rule);
        for (const NodeId element : css::select_elements(rule.selector, tree)) {
            // Counted once per matched element, because each gets its own copy: a rule of weight
            // 56 that matches 1,000 elements adds 56,000. The check stands before the copy is
            // made.
            applied_weight += weight;
            if (applied_weight > kMaxAppliedWeight) return std::nullopt;
            applied_count += rule.declarations.size();
            if (applied_count > kMaxAppliedDeclarations) return std::nullopt;
            auto& list = out[element];
            list.insert(list.end(), rule.declarations.begin(), rule.declarations.end());
        }
    }
    return out;
}

}  // namespace quillery
