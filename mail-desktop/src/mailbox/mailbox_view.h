// The mailbox view: the list column beside the right pane (reader, bulk panel
// or placeholder), the list divider and the message menu above them.
#pragma once

#include "input/text_field.h"
#include "mailbox/mailbox_state.h"
#include "qui/element.h"

#include <memory>
#include <optional>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct LabelEditor;
struct ReaderPaneState;

// What the page router lists for the current section and search text; none for other pages.
std::optional<ListSource> list_source_for(const Shell& shell);
// The reading pane's and the label sheet's states and the top search field
// come from the shell that holds them.
qui::AnyElement render_mailbox(Shell& shell, MailboxState& mailbox, ReaderPaneState& reader, LabelEditor& label_editor,
                               const TextInputHandle& search_input, const ListSource& source, qui::Window& window);
// The width of the list column for a window of this width.
double list_column_width(const Shell& shell, double window_width);

}  // namespace quillery
