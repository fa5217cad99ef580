/*
 * Chooses at each render whether the inbox row ends in the sync control, the unread count or
 * nothing, and animates the control's arrow. render_inbox_trailing passes the hover flag and the
 * running sync to update_sync_motion, which keeps its time stamps in the window's element state,
 * and then draws from the copy it returns. Angles and fades are worked out from those stamps and
 * the one moment taken for the render, so the state has to be updated before sync_settling or
 * sync_arrow_turns reads it.
 */
#include "sidebar/sync_status.h"

#include "ui/accessible.h"
#include "shell/shell.h"
#include "i18n/dates.h"
#include "i18n/translator.h"
#include "sidebar/nav_row.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/shortcut_label.h"
#include "ui/tooltip.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

constexpr double kSpinTurn = 0.9;  // seconds per turn
// Longer than the 230 ms fade by 50 ms, so the fade wrapper stays in place until the fade has run
// out.
constexpr auto kEntranceWindow = 280ms;
constexpr auto kEntrance = 230ms;

double seconds_since(SyncMoment start, SyncMoment now) {
    return now < start ? 0.0 : std::chrono::duration_cast<Seconds>(now - start).count();
}

// The spin's position in turns: the first turn eases in, later turns are linear.
double spin_turns(double elapsed) {
    // At t = 1 the cubic gives 1 turn and its slope 4t - 3t² is 1, so it meets the linear part
    // without a jump in angle or speed. After 0.45 s, t is 0.5 and the arrow stands at 0.375
    // turns.
    const double t = elapsed / kSpinTurn;
    return t < 1 ? 2 * t * t - t * t * t : t;
}

bool recent(const std::optional<SyncMoment>& at, SyncMoment now) { return at && now - *at < kEntranceWindow; }

// The last sync of any account, else the one the shell recorded.
std::optional<UtcTime> latest_sync(const Shell& shell) {
    std::optional<UtcTime> last;
    // Accounts without a sync time are skipped; the shell's own time counts when no account has
    // one.
    for (const Account& account : shell.snapshot().accounts)
        if (account.lastSyncAt && (!last || *account.lastSyncAt > *last)) last = account.lastSyncAt;
    return last ? last : shell.last_sync_time();
}

QString sync_tooltip(const Shell& shell, bool syncing) {
    if (syncing) return QString::fromStdString(tr("Sincronizzazione in corso…"));
    const std::optional<UtcTime> last = latest_sync(shell);
    const std::string status =
        last ? tr_args("Ultimo aggiornamento %@",
                       {relative_time(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*last))})
             : tr("Mai sincronizzato");
    return QString::fromStdString(tr("Sincronizza ora")) + " (" + shortcut_label("cmd-shift-r") + ") \u00B7 " +
           QString::fromStdString(status);
}

qui::AnyElement sync_control(Shell& shell, qui::Window& window, const SyncMotionRecord& motion,
                             bool syncing, bool inbox_selected, SyncMoment now) {
    const Theme& theme = current_theme();
    const bool off = ui::motion::motion_switched_off();
    const qui::Hsla colour = syncing || inbox_selected ? theme.accent : theme.text_secondary;
    qui::Icon arrow = icon("arrow.clockwise", 13);
    arrow.style().transform.rotation = sync_arrow_turns(motion, now, off) * 360.0;
    const QString tip = sync_tooltip(shell, syncing);
    qui::Div control = qui::div()
                           .id("sync")
                           .size(24)
                           .flex()
                           .items_center()
                           .justify_center()
                           .rounded(6)
                           .mr(-5)
                           .flex_shrink_0()
                           .relative()
                           .text_color(colour)
                           .tooltip(tooltip_for(tip))
                           .child(std::move(arrow));
    // Click and hover are attached only between syncs, so the control of a running sync cannot
    // start another. The handler holds a weak pointer and does nothing once the shell is gone.
    if (!syncing) {
        std::weak_ptr<Shell> weak = shell.weak_shell();
        std::move(control)
            .cursor_pointer()
            .hover([bg = theme.surface, fg = theme.accent](qui::StyleSetter& s) { s.bg(bg).text_color(fg); })
            .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                if (auto self = weak.lock()) self->sync_now();
            });
    }
    // The arrow's angle depends on the clock, so another frame is requested while it is still
    // changing: during the spin, the settle and, unless motion is off, the entrance.
    if (motion.spin_started || sync_settling(motion, now) || (!off && recent(motion.shown_at, now)))
        window.request_animation_frame();
    qui::AnyElement element =
        accessible(qui::into_element(std::move(control)), qui::AccessibleRole::Button, tip);
    if (off || !recent(motion.shown_at, now)) return element;
    return ui::motion::fade_in(std::move(element), ui::motion::motion_id("sync-fade", *motion.shown_at), kEntrance);
}

}  // namespace

SyncMotionRecord update_sync_motion(SyncMotion& state, bool syncing, bool show, SyncMoment now) {
    if (syncing && !state.spin_started) {
        state.spin_started = now;
        state.settle_started.reset();
    } else if (!syncing && state.spin_started) {
        // The settle starts from the fraction of a turn the spin had reached. A sync that ends
        // after 1.35 s gives t = 1.5 and phase 0.5, so the last 0.5 turns take 0.5 * 1.8 * 0.9 =
        // 0.81 s. Past phase 0.7 a full turn is added: phase 0.8 runs on to 2, and its 1.94 s are
        // cut to 1.1 s.
        const double t = spin_turns(seconds_since(*state.spin_started, now));
        const double phase = t - std::floor(t);
        state.settle_to = phase > 0.7 ? 2.0f : 1.0f;
        state.settle_duration = Seconds(std::min((state.settle_to - phase) * 1.8 * kSpinTurn, 1.1));
        state.settle_from = static_cast<float>(phase);
        state.settle_started = now;
        state.spin_started.reset();
    }
    // A running sync or a settling arrow keeps the control visible whatever show says. The stamps
    // are written only when visibility flips, so repeated renders do not restart the entrance.
    if (syncing || sync_settling(state, now)) {
        if (!state.visible) {
            state.visible = true;
            state.shown_at = now;
        }
    } else if (show != state.visible) {
        state.visible = show;
        (show ? state.shown_at : state.hidden_at) = now;
    }
    return static_cast<const SyncMotionRecord&>(state);
}

// A settle ends by time alone, as settle_started stays set until the next spin. With the strict
// comparison, the default duration of 0 never counts as settling, which also keeps the division in
// sync_arrow_turns away from 0.
bool sync_settling(const SyncMotionRecord& state, SyncMoment now) {
    return state.settle_started && Seconds(seconds_since(*state.settle_started, now)) < state.settle_duration;
}

float sync_arrow_turns(const SyncMotionRecord& state, SyncMoment now, bool motion_off) {
    if (state.spin_started) {
        const double d = seconds_since(*state.spin_started, now) / kSpinTurn;
        if (d < 1) return static_cast<float>(2 * d * d - d * d * d);
        return static_cast<float>(d - std::floor(d));
    }
    if (sync_settling(state, now)) {
        const double d = seconds_since(*state.settle_started, now) / state.settle_duration.count();
        const double eased = 1 - (1 - d) * (1 - d);
        return static_cast<float>(state.settle_from + (state.settle_to - state.settle_from) * eased);
    }
    if (!motion_off && recent(state.shown_at, now)) {
        const double d = std::min(1.0, seconds_since(*state.shown_at, now) / 0.23);
        // Starts a quarter turn back, at -90 degrees, and eases to 0 over the same 0.23 s as the
        // fade.
        return static_cast<float>(-0.25 * (1 - ui::motion::ease_out_cubic(static_cast<float>(d))));
    }
    return 0;
}

qui::AnyElement render_inbox_trailing(Shell& shell, bool demo_hover, qui::Window& window, bool inbox_selected) {
    const bool hovered = motion_state_for(window, "nav-inbox")->hovered;
    const bool show = (demo_hover || hovered) && !shell.snapshot().accounts.empty();
    const SyncMoment now = qui::now();
    auto state = window.element_state<SyncMotion>("sync-motion", [] { return std::make_shared<SyncMotion>(); });
    const SyncMotionRecord motion = update_sync_motion(*state, shell.sync_in_progress(), show, now);
    if (sync_settling(motion, now)) window.request_animation_frame();
    if (motion.visible) return sync_control(shell, window, motion, shell.sync_in_progress(), inbox_selected, now);
    if (shell.snapshot().unread_total == 0) return nullptr;
    qui::AnyElement count = nav_count(shell.snapshot().unread_total, inbox_selected);
    if (ui::motion::motion_switched_off() || !recent(motion.hidden_at, now)) return count;
    return ui::motion::fade_in(std::move(count), ui::motion::motion_id("inbox-count", *motion.hidden_at), kEntrance);
}

}  // namespace quillery
