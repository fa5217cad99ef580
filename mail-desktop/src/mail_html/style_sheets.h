// The style elements of a mail: a small, safe subset of their rules, ordered
// by specificity and matched against the mail's tree, giving each element the
// declarations that the sheets add to it. At-rules, interaction states and
// pseudo-elements take no part; a mail whose sheets pass a budget is refused.
#pragma once

#include "mail_html/css_selector.h"
#include "mail_html/css_values.h"
#include "mail_html/html_tree.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace quillery {

inline constexpr std::size_t kMaxSheetBytes = 262'144;
inline constexpr std::size_t kMaxStyleRules = 400;
inline constexpr std::size_t kMaxSelectorBytes = 256;
inline constexpr std::size_t kMaxAppliedWeight = 4'194'304;
inline constexpr std::size_t kMaxAppliedDeclarations = 30'000;

struct StyleRule {
    css::Selector selector;
    std::uint32_t specificity = 0;
    std::vector<css::CssDeclaration> declarations;
};

// For each matched element, its sheet declarations in the order they apply.
using SheetDeclarations = std::unordered_map<NodeId, std::vector<css::CssDeclaration>>;

// The sheet text with comments and HTML comment markers removed.
std::string clean_sheet(std::string_view sheet);

// Appends the plain rules of one cleaned sheet to `rules`, up to the limit.
void read_sheet_rules(std::string_view sheet, std::vector<StyleRule>& rules);

// Nothing when the mail is over a style budget.
std::optional<SheetDeclarations> collect_sheet_declarations(const HtmlTree& tree);

}  // namespace quillery
