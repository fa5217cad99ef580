// The typeface the program draws in, shipped inside it.
#pragma once

namespace quillery {

// Registers the embedded fonts with the text system.
void load_fonts();

}  // namespace quillery
