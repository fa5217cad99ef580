// The mailbox view: the list column beside the right pane (reader, bulk panel
// or placeholder), the list divider and the message menu above them.
#pragma once

#include "mailbox/mailbox_state.h"
#include "qui/element.h"

#include <memory>
#include <optional>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;
class Shell;

// What the page router lists for the current section and search text; none for other pages.
std::optional<ListSource> list_source_for(const Shell& shell);
qui::AnyElement render_mailbox(const std::shared_ptr<MailApp>& app, const ListSource& source, qui::Window& window);
// The width of the list column for a window of this width.
double list_column_width(const Shell& shell, double window_width);

}  // namespace quillery
