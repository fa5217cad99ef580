// The control at the end of the "In arrivo" row: shown while the row is
// hovered, while a sync runs and while its arrow eases to rest; it starts a
// sync and tells when mail was last synchronised. The unread count takes its
// place while it is hidden.
#pragma once

#include "qui/element.h"
#include "qui/entity.h"
#include "ui/motion.h"

#include <chrono>
#include <optional>

namespace quillery {

class Shell;

using SyncMoment = ui::motion::Moment;

struct SyncMotionRecord {
    std::optional<SyncMoment> shown_at, hidden_at, spin_started, settle_started;
    std::chrono::duration<double> settle_duration{0};
    float settle_from = 0;  // turns
    float settle_to = 1;    // 1.0 or 2.0 turns
    bool visible = false;
};

// The window's state under "sync-motion".
struct SyncMotion : qui::EntityBase, SyncMotionRecord {};

// Applies one render's inputs and returns a copy of the state.
SyncMotionRecord update_sync_motion(SyncMotion& state, bool syncing, bool show, SyncMoment now);
bool sync_settling(const SyncMotionRecord& state, SyncMoment now);
// The arrow's angle in turns (spin, settle, the quarter turn into place, or 0).
float sync_arrow_turns(const SyncMotionRecord& state, SyncMoment now, bool motion_off);

// The trailing element of the "In arrivo" row, or null for none; `demo_hover`
// shows the control as if the row were hovered.
qui::AnyElement render_inbox_trailing(Shell& shell, bool demo_hover, qui::Window& window, bool inbox_selected);

}  // namespace quillery
