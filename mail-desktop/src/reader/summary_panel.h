// The panel that shows the local model's summary of the open message as it
// streams in, with its copy and close buttons.
#pragma once

#include "models/message.h"
#include "qui/element.h"

#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct ReaderPaneState;

// None unless the summary belongs to this message.
qui::AnyElement render_summary_panel(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                     qui::Window& window);

}  // namespace quillery
