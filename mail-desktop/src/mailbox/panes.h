// The two draggable dividers of the main window (sidebar and message list):
// the width rules, the drag, the delayed save and the double-click reset.
#pragma once

#include "qui/div.h"

#include <memory>

namespace quillery {

class MailApp;

enum class Pane : std::uint8_t { Sidebar = 0, List = 1 };

double shown_sidebar_width(float sidebar_width);
double largest_list_width(double window_width, float sidebar_width);

// The divider at x (from the listening element's left edge): a 7 px hit area centred on the edge.
qui::AnyElement render_resize_handle(const std::shared_ptr<MailApp>& app, Pane pane, double x);
// Makes `element` follow a drag of the pane's divider anywhere over it.
void listen_for_pane_drag(const std::shared_ptr<MailApp>& app, qui::Div& element, Pane pane);
// One drag move: x from the listening element's left edge; saves 300 ms after the last move.
void pane_resize_drag(MailApp& app, Pane pane, double x, double window_width);
// A double click puts the pane's default width back and saves at once.
void reset_pane_width(MailApp& app, Pane pane, int click_count);

}  // namespace quillery
