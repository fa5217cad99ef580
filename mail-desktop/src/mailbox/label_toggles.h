// The label toggles of the bulk panel's and the message menu's label menus.
#pragma once

#include "models/message.h"
#include "ui/dropdown.h"

#include <memory>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;

// One item per label, checked when every message carries it; a click adds
// the label to all of them, or takes it off when all carried it.
std::vector<qui::AnyElement> label_toggle_items(const std::shared_ptr<MailApp>& app, const std::vector<MailMessage>& messages,
                                                const DropdownStateHandle& dropdown, qui::Window& window);

}  // namespace quillery
