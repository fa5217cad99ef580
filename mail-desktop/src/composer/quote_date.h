// The long date written into the header of a quotation or a forward, in the
// nine UI languages, in the computer's local time.
#pragma once

#include "models/store_time.h"

#include <string>
#include <string_view>

namespace quillery {

// "lunedì 3 marzo 2025 alle ore 14:05", "Monday, March 3, 2025 at 2:05 PM", ...
// Codes without a pattern of their own use the Italian one.
std::string quote_date_text(UtcTime moment, std::string_view language);

}  // namespace quillery
