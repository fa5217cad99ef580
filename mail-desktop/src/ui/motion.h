// The interface's small animations: hover highlights that fade in and out,
// selection highlights that fade as the selection moves, elements that fade
// in when they appear, and short gestures icons play when the pointer reaches
// their row or button. Every animation is one-shot and keyed by an id built
// from the moment its state changed, so each change plays it again from the
// start. QUILLERY_NO_ACTIVATE (any value) switches all motion off.
#pragma once

#include "qui/animation.h"
#include "qui/app.h"
#include "qui/element.h"
#include "qui/icon.h"
#include "qui/text.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery::ui::motion {

// 0.4 to 1.0 and back over one cycle (progress 0..1).
double breathing_opacity(double progress);
// The text, breathing in a 1.8 s loop while something is read or prepared;
// `id` is its element id and keys its loop.
qui::AnyElement breathing_text(qui::Text text, const std::string& id);

using Moment = qui::FrameClock::time_point;

// What the motions of one row or button read.
struct HoverState {
    std::optional<Moment> hovered_at;
    std::optional<Moment> unhovered_at;
    std::optional<Moment> selected_at;
    bool hovered = false;
    // The selected flag of the last render; absent before the first.
    std::optional<bool> selected;
};

// The motion state of one row or button, kept by the window under a key of
// the caller's (a button's "{id}-motion").
struct Hover : qui::EntityBase, HoverState {};

// The window's motion state under `key`, created on first use.
std::shared_ptr<Hover> hover_state(qui::Window& window, const std::string& key);

bool motion_switched_off();

// "{name}-{hash of the moment}": equal moments give equal ids.
std::string motion_id(std::string_view name, Moment moment);

float ease_out_cubic(float t);
// A one-shot animation of `duration` on the ease-out cubic curve, for the
// kit's own fades and slides.
qui::Animation ease_out_animation(std::chrono::milliseconds duration);

// The hover listener: records when the pointer entered or left and notifies.
void set_hovered(Hover& hover, bool hovered);
// Called at every render of the row; records when the flag changed (never at
// the first render) and returns the state the motions below read.
HoverState set_selected(Hover& hover, bool selected);

// The highlight fading in on entry and out on exit, or null once it is gone.
qui::AnyElement hover_motion(const HoverState& state, qui::AnyElement highlight);
// The highlight of a selected row, fading in when the selection arrives and
// out when it leaves; null for a row that is not (or no longer) selected.
qui::AnyElement selection_motion(const HoverState& state, bool selected, qui::AnyElement highlight);
qui::AnyElement fade_in(qui::AnyElement element, std::string animation_id, std::chrono::milliseconds duration);

// An icon's drawing transformation (the framework applies it about the
// icon's centre): px, y down; scale factors; degrees, clockwise.
struct IconTransform {
    float dx = 0, dy = 0, sx = 1, sy = 1, rotation = 0;
    bool operator==(const IconTransform&) const = default;
};

// The short gestures icons play, each with its own curve and length.
enum class IconGesture : std::uint8_t {
    Hop,        // rises and stretches (home)
    Drop,       // bobs down (tray)
    Lift,       // bobs up (outbox)
    Squash,     // squashes onto its base (download)
    Ring,       // swings from its top (bell)
    Flutter,    // waves from its pole (flag)
    Swing,      // swings from its hole (tag)
    Fly,        // flies up and right (send)
    Recoil,     // draws back left (reply)
    Press,      // presses down onto its base (archive)
    Narrow,     // narrows (filter)
    Rock,       // rocks to and fro (document)
    Circle,     // circles and tilts (palette)
    Jelly,      // wobbles wide and tall (help)
    Turn,       // turns by the name's angle (settings, add)
    HalfTurn,   // half a turn while shrinking (connections)
    Twinkle,    // a quarter turn while growing (assistant)
    Tick,       // tilts and grows (tasks)
    Scribble,   // writes from its tip (compose)
    Sign,       // signs with a loop (signature)
    Slide,      // slides right and narrows (quote)
    Twist,      // twists as in a lock (key)
    Rattle,     // rattles on its base (delete)
    Open,       // opens upward from its base (folder, open mail)
    Back,       // nudges left (back)
    Pulse,      // grows and settles: every other icon
};
inline constexpr std::size_t kIconGestureCount = static_cast<std::size_t>(IconGesture::Pulse) + 1;

// The gesture an icon name plays: its curve, its turn (for Turn) and length.
struct IconMotionKind {
    IconGesture gesture = IconGesture::Pulse;
    float turn = 0;
    std::chrono::milliseconds duration{440};
};
IconMotionKind icon_motion_kind(std::string_view icon_name);

// The transformation at progress t (0..1) of `gesture` for an icon of `size` px.
IconTransform motion_curve(IconGesture gesture, float turn, float t, float size);

struct IconSpec {
    std::string name;
    double size = 16;
    std::optional<qui::Hsla> color{};
};

// The icon, playing its gesture from `start` (a row's or button's hovered_at)
// until the gesture is over; plain without a start or with motion off.
qui::Icon icon_motion(const IconSpec& icon, std::optional<Moment> start);

}  // namespace quillery::ui::motion
