// The JSON value type of the project: keys keep their insertion order, which
// is the order every record and protocol message is written in.
#pragma once

#include <nlohmann/json.hpp>

namespace quillery {

using Json = nlohmann::ordered_json;

}  // namespace quillery
