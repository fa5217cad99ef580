// The undo-send bar at the foot of the main window while a just-sent message
// waits out its undo delay: a live countdown with "Annulla" and "Invia ora".
#pragma once

#include "outbox/outbox_state.h"
#include "qui/element.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

// Whole seconds shown for the time left, rounded up: 4.2 s shows 5, 0.3 s 1.
std::int64_t undo_countdown_seconds(std::chrono::nanoseconds remaining);

// Null while no item waits; sits higher while a status toast is shown.
qui::AnyElement render_undo_send_toast(Shell& shell, const OutboxState& outbox, bool toast_shown, qui::Window& window);

}  // namespace quillery
