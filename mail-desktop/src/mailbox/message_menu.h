// The right-click menu of a message row: read state, flag, labels, archive,
// move and trash, for the message or for the selection it belongs to.
#pragma once

#include "models/message.h"
#include "qui/element.h"

#include <memory>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct LabelEditor;
struct MailboxState;

// The selection in list order when the right-clicked message is part of it (two or more), else that message.
std::vector<MailMessage> message_menu_targets(const MailboxState& mailbox);
// The overlay, or nothing (closing the menu) when no target is listed.
qui::AnyElement render_message_menu(Shell& shell, MailboxState& mailbox, LabelEditor& label_editor, qui::Window& window);

}  // namespace quillery
