#include "input/text_input_palette.h"

#include <windows.h>

namespace quillery {

// Windows opens its emoji and symbol panel on Win + full stop, for the window
// that has the keyboard focus.
bool show_character_palette() {
    INPUT keys[4] = {};
    for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_LWIN;
    keys[1].ki.wVk = VK_OEM_PERIOD;
    keys[2].ki.wVk = VK_OEM_PERIOD;
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_LWIN;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(4, keys, sizeof(INPUT)) == 4;
}

}  // namespace quillery
