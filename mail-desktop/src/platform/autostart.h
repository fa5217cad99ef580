// Launch at login: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<app id>.desktop (XDG_CONFIG_HOME defaults to
// ~/.config) that runs the program, written privately and atomically.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string>

namespace quillery {

// On: writes the entry; off: removes it (a missing entry is success). The
// error carries the system's error text. Only called when the user flips
// the switch; start-up never compares the entry with the preference.
Result<void> register_autostart(bool on);

// The program the entry runs: $APPIMAGE when set and not empty, else the
// running executable; it must be an absolute path to an existing file.
Result<std::filesystem::path> autostart_program_path();

// Where the entry lives.
Result<std::filesystem::path> autostart_entry_path();

// The entry's text for program, its Exec value quoted and escaped as the
// Desktop Entry rules say; a path holding control characters is refused.
Result<std::string> autostart_entry_text(const std::filesystem::path& program);

}  // namespace quillery
