// The "Stile di scrittura" page: what the analysis of the sent mail found,
// the button that starts the analysis and its progress.
#pragma once

#include "qui/element.h"

#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct StyleViewState;

qui::AnyElement render_style_page(Shell& shell, StyleViewState& style, qui::Window& window);

}  // namespace quillery
