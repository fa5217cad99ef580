// The filter editor panel of the message list and its six text inputs.
#pragma once

#include "mailbox/mailbox_state.h"
#include "qui/element.h"

#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

// One editor input with its translated placeholder.
qui::Entity<TextInput> new_filter_field_input(FilterField field);
// Routes the six inputs' events to the filter operations while the view lives.
void subscribe_filter_inputs(Shell& shell, MailboxState& mailbox);
// Sets the six placeholders again in the current language.
void retranslate_filter_placeholders(MailboxState& mailbox);

// The panel ("filter-panel") for the list of `source`.
qui::AnyElement render_filter_panel(Shell& shell, MailboxState& mailbox, const ListSource& source, qui::Window& window);

}  // namespace quillery
