// Finding the user's labels by what an agent calls them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "models/label.h"

namespace quillery::mcp {

// The label whose id is the trimmed text, else the first whose name equals
// it without regard to case; else "Etichetta sconosciuta: «…»…".
Result<MailLabel> resolve_label(const std::vector<MailLabel>& labels, std::string_view text);

std::optional<MailLabel> find_label_by_name(const std::vector<MailLabel>& labels, std::string_view name);

}  // namespace quillery::mcp
