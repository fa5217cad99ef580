// The two draggable dividers of the main window (sidebar and message list):
// the width rules, the drag, the delayed save and the double-click reset.
#pragma once

#include "qui/div.h"

#include <memory>

namespace quillery {

class Shell;
struct MailboxState;

enum class Pane : std::uint8_t { Sidebar = 0, List = 1 };

double shown_sidebar_width(float sidebar_width);
double largest_list_width(double window_width, float sidebar_width);

// The divider at x (from the listening element's left edge): a 7 px hit area centred on the edge.
qui::AnyElement render_resize_handle(Shell& shell, MailboxState& mailbox, Pane pane, double x);
// Makes `element` follow a drag of the pane's divider anywhere over it.
void listen_for_pane_drag(Shell& shell, MailboxState& mailbox, qui::Div& element, Pane pane);
// One drag move: x from the listening element's left edge; saves 300 ms after the last move.
void pane_resize_drag(MailboxState& mailbox, Shell& shell, Pane pane, double x, double window_width);
// A double click puts the pane's default width back and saves at once.
void reset_pane_width(MailboxState& mailbox, Shell& shell, Pane pane, int click_count);

}  // namespace quillery
