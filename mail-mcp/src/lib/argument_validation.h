// Checks tool arguments against the catalogue's input schema: the subset of
// JSON Schema the catalogue uses (four types, nine keywords).
#pragma once

#include "core/error.h"
#include "core/json.h"

namespace quillery::mcp {

// Fails with "Parametro obbligatorio mancante: ", "Parametro sconosciuto: "
// or "Parametro non valido: " followed by the argument name.
Result<void> validate_arguments(const Json& tool, const Json& arguments);

bool check_argument(const Json& value, const Json& schema);

}  // namespace quillery::mcp
