// The right pane while two or more messages are selected: preview cards,
// what is selected, the actions on all of them and the clear button.
#pragma once

#include "qui/element.h"

#include <QString>
#include <memory>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct LabelEditor;
struct MailboxState;
struct MailMessage;

// The panel's title and subtitle for these selected (and listed) messages.
QString bulk_title(std::size_t count);
QString bulk_subtitle(const std::vector<MailMessage>& selected);
qui::AnyElement render_bulk_panel(Shell& shell, MailboxState& mailbox, LabelEditor& label_editor, qui::Window& window);

}  // namespace quillery
