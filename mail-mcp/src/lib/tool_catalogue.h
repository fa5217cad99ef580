// The fixed, ordered list of the sixteen tools: names, descriptions for the
// model, input schemas (enforced on every call) and annotations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace quillery::mcp {

// The sixteen definitions as one JSON array, in catalogue order, built once.
const Json& tool_catalogue();

Json make_tool(std::string_view name, std::string_view description, Json properties,
               const std::vector<std::string>& required);

// The definition whose "name" equals `name` exactly, or nullptr.
const Json* find_catalogue_tool(const Json& catalogue, std::string_view name);

}  // namespace quillery::mcp
