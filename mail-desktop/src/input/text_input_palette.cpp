#include "input/text_input_palette.h"

#ifndef _WIN32
namespace quillery {

// Linux desktops offer no picker that a program can open on request; their
// input methods bring their own through their key bindings.
bool show_character_palette() { return false; }

}  // namespace quillery
#endif
