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

class MailApp;
struct MailMessage;

// The panel's title and subtitle for these selected (and listed) messages.
QString bulk_title(std::size_t count);
QString bulk_subtitle(const std::vector<MailMessage>& selected);
qui::AnyElement render_bulk_panel(const std::shared_ptr<MailApp>& app, qui::Window& window);

}  // namespace quillery
