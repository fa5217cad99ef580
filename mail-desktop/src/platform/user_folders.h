// The user's own folders, where files the user asks for are offered.
#pragma once

#include <filesystem>

namespace quillery {

// HOME, else USERPROFILE, else the profile folder the system reports for
// the user; empty when none is known.
std::filesystem::path home_folder();

// Where the file dialogs start: the home folder's "Downloads" when that is
// an existing folder, else the home folder itself.
std::filesystem::path file_dialog_start_folder();

}  // namespace quillery
