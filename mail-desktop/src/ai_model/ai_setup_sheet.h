// The sheet that explains the local model and offers its download. It keeps
// no state: every frame is drawn from the shell's LocalModelState.
#pragma once

#include "qui/element.h"

#include <memory>
#include <string_view>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct ModelInstallOptions;

qui::AnyElement render_ai_setup_sheet(Shell& shell, ModelInstallOptions& options, qui::Window& window);
// One line of the facts card: a small muted icon before a wrapping text.
qui::AnyElement setup_feature_row(std::string_view icon_name, const std::string& text);
// "Non ora": the waiting summary and to-do are forgotten with the sheet.
void dismiss_ai_setup(Shell& shell);

}  // namespace quillery
