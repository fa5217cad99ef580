// The "In uscita" page: one row per message that has not left yet, with its
// status and the actions the outbox offers for it. Drawn from the outbox
// state; its actions go to the shell.
#pragma once

#include "outbox/outbox_item.h"
#include "outbox/outbox_state.h"
#include "outbox/pending_sent_copy.h"
#include "qui/element.h"
#include "qui/color.h"

#include <memory>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct Theme;

// What a row says about its item: icon, text and the text's colour.
struct OutboxRowStatus {
    std::string icon;
    std::string text;
    qui::Hsla color;
};
OutboxRowStatus outbox_row_status(const OutboxItem& item, const Theme& theme);
// What the row of a sent mail whose Sent copy is still to be filed says.
OutboxRowStatus sent_copy_status(const PendingSentCopy& copy, const Theme& theme);
// What a row says when the server accepted its mail but the program ended
// before the copy was filed in Sent.
std::string sent_without_copy_text();

qui::AnyElement render_outbox_page(Shell& shell, const OutboxState& outbox, qui::Window& window);

}  // namespace quillery
