// The system's open dialog: asks the user for existing files (no folders).
#pragma once

#include "core/error.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <variant>
#include <vector>

class QWindow;

namespace quillery {

struct OpenDialogCancelled {};
// The files chosen, a cancel, or the reason no dialog could be shown.
using OpenPathsAnswer = std::variant<OpenDialogCancelled, std::vector<std::filesystem::path>, Error>;

enum class OpenChoice { OneFile, SeveralFiles };

// Opens the dialog over `owner` in the user's folder for files
// (file_dialog_start_folder) and returns at once; answer is called on the
// UI thread exactly once.
void ask_open_paths(QWindow* owner, const QString& title, OpenChoice choice, std::function<void(OpenPathsAnswer)> answer);

}  // namespace quillery
