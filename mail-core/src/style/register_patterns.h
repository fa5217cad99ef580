// The form of address of sent mail: counts of the formal ("Lei", "Vi",
// "Cordiali saluti") and informal ("tu", "puoi", "Ciao") forms, and the
// register they point to.
#pragma once

#include <cstdint>
#include <string_view>

#include "models/style_profile.h"

namespace quillery {

struct RegisterHits {
    std::uint64_t formal = 0;
    std::uint64_t informal = 0;
};

// Matches of each formal and each informal pattern in the text, counted
// pattern by pattern (one stretch of text may count for several).
RegisterHits count_register_hits(std::string_view text);

// Unknown without hits; lei or tu when one side has at least 1.5 times the
// other; mixed otherwise.
StyleRegister decide_register(std::uint64_t formal_hits, std::uint64_t informal_hits);

}  // namespace quillery
