// Two status displays of the sidebar: the card announcing a new version
// (until it is dismissed for that version), and the warning icon that lists
// the errors of the last sync.
#pragma once

#include "qui/element.h"

#include <optional>
#include <string>
#include <vector>

namespace quillery {

class Shell;

// The dismissal id of the announced version, when the banner is to show.
std::optional<std::string> update_notice_id(const Shell& shell);

// The banner, or null when it does not show.
qui::AnyElement render_update_banner(Shell& shell, qui::Window& window);

// The errors joined by line breaks; empty means no indicator.
std::string joined_sync_errors(const std::vector<std::string>& errors);
qui::AnyElement render_sync_errors(const Shell& shell);

}  // namespace quillery
