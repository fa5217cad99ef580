// The system's save dialog: asks the user for a new file path. The dialog
// itself asks before an existing file is replaced, so a caller that writes
// to the answer never overwrites a file the user did not confirm.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

class QWindow;

namespace quillery {

struct SaveDialogCancelled {};

// The chosen path, a cancel (or a dialog closed without an answer), or the
// reason no dialog could be shown.
using SavePathAnswer = std::variant<SaveDialogCancelled, std::filesystem::path, Error>;

// Opens the dialog over `owner` in start_folder with the suggested name and
// returns at once; answer is called on the UI thread exactly once.
void ask_save_path(QWindow* owner, const std::filesystem::path& start_folder, const std::string& suggested_name,
                   std::function<void(SavePathAnswer)> answer);

}  // namespace quillery
