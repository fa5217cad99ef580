// The state of one conversion of a mail's HTML into its render document,
// handed by reference to every phase of the build.
#pragma once

#include "mail_html/html_tree.h"
#include "mail_html/mail_document.h"
#include "mail_html/style_sheets.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillery {

// The message's inline image parts by content id (bytes as received).
using InlineImages = std::unordered_map<std::string, std::string>;

struct BuildContext {
    BuildContext(const HtmlTree& tree_in, const SheetDeclarations& sheets, const InlineImages& images)
        : tree(tree_in), sheet_declarations(sheets), inline_images(images) {}

    const HtmlTree& tree;
    const SheetDeclarations& sheet_declarations;
    const InlineImages& inline_images;
    std::vector<SharedText> links;
    std::unordered_map<std::string, ImageSource> image_sources;
    std::shared_ptr<PixelBudget> pixel_budget = std::make_shared<PixelBudget>(kFreshPixelBudget);
    std::optional<CssColor> background;
    bool has_remote_images = false;
};

}  // namespace quillery
