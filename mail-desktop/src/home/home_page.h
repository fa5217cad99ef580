// The home view: the day's date, at most one notice, the four figures of the
// day, the newest mail awaiting a reply and the mailboxes with their state.
#pragma once

#include "qui/element.h"

#include <memory>
#include <string>

namespace quillery {

class Shell;
struct HomeSummary;

qui::AnyElement render_home_page(Shell& shell, HomeSummary& home, qui::Window& window);

// A click on an awaiting row: the awaiting-reply list, asked to select that message.
void open_awaiting_message(Shell& shell, const std::string& message_id);

}  // namespace quillery
