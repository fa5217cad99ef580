// The system's open dialog for attachment files: several existing files,
// no folders. Answers once on the UI thread.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace quillery {

struct PickCancelled {};
using PickAnswer = std::variant<PickCancelled, std::vector<std::filesystem::path>, Error>;
using AttachmentPicker = std::function<void(const std::string& prompt, std::function<void(PickAnswer)> answer)>;

void ask_attachment_paths(const std::string& prompt, std::function<void(PickAnswer)> answer);

}  // namespace quillery
