#pragma once

#include <string>

namespace qui {

// The Qt key code of a key as keystrokes name it ("escape", "f5", "a"); 0
// for a name no key has.
int qt_key_for_name(const std::string& name);

}  // namespace qui
