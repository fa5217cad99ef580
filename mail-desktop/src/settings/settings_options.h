// The named things of the settings pages as the command palette finds them:
// every row title a page shows, every card of its own, and the caption of a
// group whose rows are not settings one by one (the shortcut list, the labels,
// the access log). A person finds one by a word of its translated title or by
// one of its keywords; the palette then opens the page that holds it.
#pragma once

#include "shell/sections.h"

#include <span>
#include <string_view>

namespace quillery {

struct SettingsOption {
    SettingsPage page;
    const char* label;                      // the title or caption as written on the page, a source text
    std::span<const char* const> keywords;  // source texts in lower case, only searched
};

// In page order, each page's options in the order the page shows them.
std::span<const SettingsOption> settings_options();

// The translated, folded title or one of the translated, folded keywords
// contains `folded_query` (already trimmed and folded).
bool settings_option_matches(const SettingsOption& option, std::string_view folded_query);

}  // namespace quillery
