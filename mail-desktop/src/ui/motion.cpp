/*
 * Animates highlights and icons from the moment a change was recorded, and makes text breathe.
 * set_hovered and set_selected stamp that moment in a Hover the window keeps by key; on each
 * render hover_motion, selection_motion and icon_motion compare their moment with the clock and
 * return the element animated, plain or, for a highlight, null. Fades and gestures go through
 * play, which hooks a callback before layout. motion_id turns the moment into the animation's key,
 * so renders of one change share an animation and a new change starts another.
 */
#include "ui/motion.h"

#include "qui/window.h"
#include "ui/icons.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace quillery::ui::motion {

// The sine term stays within -1 to 1, so the opacity stays within 0.4 to 1: 0.7 at progress 0, 1
// at 0.25, 0.4 at 0.75. Progress 1 gives 0.7 again, so a repeat joins without a jump.
double breathing_opacity(double progress) {
    const double s = std::sin(2 * std::numbers::pi * progress);
    return 0.4 + 0.6 * ((s + s * s * s) / 2 + 1) / 2;
}

qui::AnyElement breathing_text(qui::Text text, const std::string& id) {
    text.set_element_id(id);
    // The hook sets the opacity anew before each layout. The easing is linear because
    // breathing_opacity already shapes the curve.
    text.add_before_layout([id](qui::Element& e, qui::Window& window) {
        e.style().opacity =
            breathing_opacity(qui::animation_progress(window, id, {std::chrono::milliseconds(1800), qui::linear, true}));
    });
    return qui::into_element(std::move(text));
}

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr milliseconds kHoverIn = 120ms;
constexpr milliseconds kHoverOut = 260ms;
// The 260 ms fade plus 50 ms: until it ends hover_motion still returns the highlight, afterwards
// null. Keep it longer than kHoverOut, or the fade is cut short.
constexpr milliseconds kHoverOutWindow = 310ms;
constexpr milliseconds kSelection = 230ms;
// Again the fade plus 50 ms; afterwards selection_motion returns the settled state.
constexpr milliseconds kSelectionWindow = 280ms;
// Added to a gesture's own duration in icon_motion, for the same margin.
constexpr milliseconds kGestureGrace = 50ms;

// True while `since` lies less than `window` ago, or the clock reads earlier.
bool within(Moment since, milliseconds window) { return qui::now() - since < window; }

// Plays a one-shot animation on `element`. Until `settle_at` the window keeps
// drawing frames, so an element whose motion window has closed is dropped by
// the next render rather than lingering invisibly.
void play(qui::Element& element, std::string id, qui::Animation animation, std::optional<Moment> settle_at,
          std::function<void(qui::Element&, float)> apply) {
    // The callback runs after play has returned, so it owns the id, the animation and the curve.
    element.add_before_layout([id = std::move(id), animation = std::move(animation), settle_at,
                               apply = std::move(apply)](qui::Element& e, qui::Window& window) {
        const double t = qui::animation_progress(window, id, animation);
        apply(e, static_cast<float>(animation.easing(t)));
        // Each frame asks for the next until settle_at passes, then the requests stop by
        // themselves. Without them nothing here would bring about the render that drops a
        // faded-out highlight.
        if (settle_at && qui::now() < *settle_at) window.request_animation_frame();
    });
}

qui::AnyElement fade(qui::AnyElement element, std::string id, milliseconds duration, bool in,
                     std::optional<Moment> settle_at = std::nullopt) {
    // play dereferences the element, so a null highlight is handed back untouched.
    if (!element) return element;
    play(*element, std::move(id), ease_out_animation(duration), settle_at,
         [in](qui::Element& e, float eased) { e.style().opacity = in ? eased : 1.0f - eased; });
    return element;
}

// Ties an icon name to its gesture; names are compared whole, so "tray" does not cover "tray.2".
struct NamedGesture {
    std::string_view name;
    IconGesture gesture;
    // Degrees, read by the Turn curve alone and 0 in the other rows. Turn ends at this angle and
    // the icon is then drawn unrotated, so the angle should bring the shape back onto itself, as
    // 90 does for a plus.
    float turn;
};

// The size must follow the rows: a row too many does not compile, while a row too few leaves an
// entry with an empty name at the end.
constexpr std::array<NamedGesture, 29> kNamedGestures{{
    {"house", IconGesture::Hop, 0},
    {"tray", IconGesture::Drop, 0},
    {"tray.2", IconGesture::Drop, 0},
    {"tray.and.arrow.up", IconGesture::Lift, 0},
    {"arrow.down.circle", IconGesture::Squash, 0},
    {"bell", IconGesture::Ring, 0},
    {"flag", IconGesture::Flutter, 0},
    {"tag", IconGesture::Swing, 0},
    {"paperplane", IconGesture::Fly, 0},
    {"arrowshape.turn.up.left", IconGesture::Recoil, 0},
    {"archivebox", IconGesture::Press, 0},
    {"line.3.horizontal.decrease", IconGesture::Narrow, 0},
    {"doc", IconGesture::Rock, 0},
    {"paintpalette", IconGesture::Circle, 0},
    {"questionmark.bubble", IconGesture::Jelly, 0},
    {"gearshape", IconGesture::Turn, 120},
    {"plus", IconGesture::Turn, 90},
    {"point.3.connected.trianglepath.dotted", IconGesture::HalfTurn, 0},
    {"sparkle", IconGesture::Twinkle, 0},
    {"checklist", IconGesture::Tick, 0},
    {"square.and.pencil", IconGesture::Scribble, 0},
    {"signature", IconGesture::Sign, 0},
    {"text.quote", IconGesture::Slide, 0},
    {"key", IconGesture::Twist, 0},
    {"trash", IconGesture::Rattle, 0},
    {"xmark.bin", IconGesture::Rattle, 0},
    {"folder", IconGesture::Open, 0},
    {"envelope.open", IconGesture::Open, 0},
    {"chevron.left", IconGesture::Back, 0},
}};

constexpr float kPi = std::numbers::pi_v<float>;

// Rotation by the transform's angle about a pivot relative to the centre.
void rotate_about(IconTransform& out, float p, float q) {
    // The rotation must be set before the call, which overwrites dx and dy. The shift is the pivot
    // minus its rotated place: at 90 degrees the pivot (0, -10) lands on (10, 0), so the shift
    // (-10, -10) brings it back.
    const float theta = out.rotation * kPi / 180.0f;
    out.dx = p - (p * std::cos(theta) - q * std::sin(theta));
    out.dy = q - (p * std::sin(theta) + q * std::cos(theta));
}

// Keeps the pivot still while the icon scales, and needs sx and sy set first. For Squash at size
// 16 and bump 1, q is 7.2 and sy 0.9, so dy is 0.72 px and the icon sinks onto its foot.
void scale_about(IconTransform& out, float p, float q) {
    out.dx = p * (1 - out.sx);
    out.dy = q * (1 - out.sy);
}

// What a gesture's curve reads at progress t: the icon's size and the
// shared shapes of the curves (g: px per 16 px of icon; decay: falls from 1
// to 0; bump: rises from 0 to 1 and back; in_out: eases from 0 to 1).
struct GestureFrame {
    float t, size, turn, g, rest, decay, bump, in_out;
    // Counts half periods: wave(2) is one full sine. With a whole number it is 0 at both ends, so
    // a swing starts and stops at rest.
    float wave(float cycles) const { return std::sin(cycles * kPi * t); }
};

struct GestureRow {
    IconGesture gesture;
    milliseconds duration;
    // A plain function pointer, so the curves can capture nothing and the table can be constexpr;
    // what they need comes in the frame.
    IconTransform (*curve)(const GestureFrame&);
};

// One row per gesture, in the order of the enum.
constexpr std::array<GestureRow, kIconGestureCount> kGestures{{
    {IconGesture::Hop, 440ms, [](const GestureFrame& f) { return IconTransform{.dy = -3 * f.g * f.bump, .sy = 1 + 0.05f * f.bump}; }},
    {IconGesture::Drop, 620ms, [](const GestureFrame& f) { return IconTransform{.dy = 2.5f * f.g * f.decay * f.wave(2)}; }},
    {IconGesture::Lift, 620ms, [](const GestureFrame& f) { return IconTransform{.dy = -2.5f * f.g * f.decay * f.wave(2)}; }},
    {IconGesture::Squash, 440ms, [](const GestureFrame& f) {
         IconTransform out{.sx = 1 + 0.04f * f.bump, .sy = 1 - 0.1f * f.bump};
         scale_about(out, 0, 0.45f * f.size);
         return out;
     }},
    {IconGesture::Ring, 720ms, [](const GestureFrame& f) {
         // Swings about a point near the top edge, as if hung there. The first peak, at t = 0.1,
         // is 18 × 0.81, about 14.6 degrees, and later ones shrink with decay.
         IconTransform out{.rotation = 18 * f.decay * f.wave(5)};
         rotate_about(out, 0, -0.42f * f.size);
         return out;
     }},
    {IconGesture::Flutter, 620ms, [](const GestureFrame& f) {
         // The pivot lies at the lower left, so the opposite corner moves the most.
         IconTransform out{.rotation = 10 * f.decay * f.wave(3)};
         rotate_about(out, -0.33f * f.size, 0.42f * f.size);
         return out;
     }},
    {IconGesture::Swing, 620ms, [](const GestureFrame& f) {
         IconTransform out{.rotation = 16 * f.decay * f.wave(3)};
         rotate_about(out, -0.19f * f.size, -0.19f * f.size);
         return out;
     }},
    {IconGesture::Fly, 440ms, [](const GestureFrame& f) {
         return IconTransform{.dx = 4 * f.g * f.bump, .dy = -4 * f.g * f.bump, .rotation = -8 * f.bump};
     }},
    {IconGesture::Recoil, 440ms, [](const GestureFrame& f) { return IconTransform{.dx = -3 * f.g * f.bump, .rotation = -10 * f.bump}; }},
    {IconGesture::Press, 440ms, [](const GestureFrame& f) {
         IconTransform out{.sx = 1 + 0.06f * f.bump, .sy = 1 - 0.18f * f.bump};
         scale_about(out, 0, 0.4f * f.size);
         return out;
     }},
    {IconGesture::Narrow, 440ms, [](const GestureFrame& f) { return IconTransform{.sx = 1 - 0.28f * f.bump}; }},
    {IconGesture::Rock, 620ms, [](const GestureFrame& f) { return IconTransform{.rotation = -12 * f.decay * f.wave(3)}; }},
    {IconGesture::Circle, 620ms, [](const GestureFrame& f) {
         // The radius shrinks to 0 as the circle closes, and the cosine less 1 starts it at the
         // resting place. Halfway at size 16 the radius is 0.8 px, giving dx 0 and dy -1.6.
         const float radius = 1.6f * f.g * f.rest;
         return IconTransform{.dx = radius * std::sin(2 * kPi * f.in_out),
                              .dy = radius * (std::cos(2 * kPi * f.in_out) - 1),
                              .rotation = 8 * f.decay * f.wave(2)};
     }},
    {IconGesture::Jelly, 620ms, [](const GestureFrame& f) {
         // One axis stretches by what the other loses, so the icon wobbles without seeming to
         // grow.
         const float wobble = 0.12f * f.decay * f.wave(4);
         return IconTransform{.sx = 1 + wobble, .sy = 1 - wobble};
     }},
    {IconGesture::Turn, 580ms, [](const GestureFrame& f) { return IconTransform{.rotation = f.turn * f.in_out}; }},
    {IconGesture::HalfTurn, 580ms, [](const GestureFrame& f) {
         // Shrinks a little in mid-turn and ends at 180 degrees, at full size.
         return IconTransform{.sx = 1 - 0.15f * f.bump, .sy = 1 - 0.15f * f.bump, .rotation = 180 * f.in_out};
     }},
    {IconGesture::Twinkle, 580ms, [](const GestureFrame& f) {
         return IconTransform{.sx = 1 + 0.22f * f.bump, .sy = 1 + 0.22f * f.bump, .rotation = 90 * f.in_out};
     }},
    {IconGesture::Tick, 440ms, [](const GestureFrame& f) {
         return IconTransform{.sx = 1 + 0.14f * f.bump, .sy = 1 + 0.14f * f.bump, .rotation = -8 * f.bump};
     }},
    {IconGesture::Scribble, 620ms, [](const GestureFrame& f) {
         IconTransform out{.rotation = 12 * f.decay * f.wave(4)};
         rotate_about(out, -0.35f * f.size, 0.35f * f.size);
         return out;
     }},
    {IconGesture::Sign, 620ms, [](const GestureFrame& f) {
         // The vertical wave runs twice as fast as the horizontal one, which traces a flat figure
         // of eight that dies away.
         return IconTransform{.dx = 2.5f * f.g * f.decay * f.wave(2), .dy = -1.5f * f.g * f.decay * f.wave(4)};
     }},
    {IconGesture::Slide, 440ms, [](const GestureFrame& f) { return IconTransform{.dx = 2.5f * f.g * f.bump, .sx = 1 - 0.08f * f.bump}; }},
    {IconGesture::Twist, 440ms, [](const GestureFrame& f) { return IconTransform{.rotation = -35 * f.bump}; }},
    {IconGesture::Rattle, 720ms, [](const GestureFrame& f) {
         IconTransform out{.rotation = 9 * f.decay * f.wave(6)};
         rotate_about(out, 0, 0.4f * f.size);
         return out;
     }},
    {IconGesture::Open, 440ms, [](const GestureFrame& f) {
         IconTransform out{.sx = 1 + 0.04f * f.bump, .sy = 1 + 0.14f * f.bump};
         scale_about(out, 0, 0.4f * f.size);
         return out;
     }},
    {IconGesture::Back, 440ms, [](const GestureFrame& f) { return IconTransform{.dx = -3 * f.g * f.decay * f.wave(2)}; }},
    {IconGesture::Pulse, 440ms, [](const GestureFrame& f) {
         return IconTransform{.sx = 1 + 0.14f * f.bump, .sy = 1 + 0.14f * f.bump};
     }},
}};

// Runs at compile time. If the table is short of rows, the rest are zero-filled and carry the
// enum's value 0 at a later index, so they fail the check as well.
constexpr bool rows_follow_the_enum() {
    for (std::size_t i = 0; i < kGestures.size(); ++i)
        if (static_cast<std::size_t>(kGestures[i].gesture) != i) return false;
    return true;
}
static_assert(rows_follow_the_enum(), "kGestures must list every gesture once, in the order of IconGesture");

// Indexes straight by the enum's value, without a search or a range check; the assertion above is
// what makes that hold.
const GestureRow& gesture_row(IconGesture gesture) { return kGestures[static_cast<std::size_t>(gesture)]; }

}  // namespace

// The key must stay the same from render to render, or a fresh Hover replaces the one holding the
// recorded times.
std::shared_ptr<Hover> hover_state(qui::Window& window, const std::string& key) {
    return window.element_state<Hover>(key, [] { return std::make_shared<Hover>(); });
}

// While true, a highlight leaves at once, a selection shows its settled state and icons stay
// plain. The hover-in fade, fade_in and breathing_text do not consult it.
bool motion_switched_off() { return qui::App::no_activate(); }

// The same name and moment give the same id on every render, so a running animation goes on; a new
// moment gives a new id and a fresh start.
std::string motion_id(std::string_view name, Moment moment) {
    const auto since = moment.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    // Only the part below a whole second: 12.5 s splits into 12 and 500000000.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    // FNV-1a over the two parts: stable for the life of the process.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint64_t part : {static_cast<std::uint64_t>(seconds.count()), static_cast<std::uint64_t>(nanos.count())}) {
        // Feeds the eight bytes of each part, lowest first. The product wraps at 64 bits, which
        // unsigned arithmetic defines.
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (part >> shift) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return fmt::format("{}-{:016x}", name, hash);
}

// Fast at first, slow at the end: 0.5 gives 0.875, while 0 and 1 map to themselves.
float ease_out_cubic(float t) {
    const float rest = 1 - t;
    return 1 - rest * rest * rest;
}

qui::Animation ease_out_animation(std::chrono::milliseconds duration) {
    return {duration, [](double t) { return static_cast<double>(ease_out_cubic(static_cast<float>(t))); }};
}

void set_hovered(Hover& hover, bool hovered) {
    // A repeated report must not renew the time: the id made from it would change and the fade
    // would start over.
    if (hover.hovered == hovered) return;
    hover.hovered = hovered;
    (hovered ? hover.hovered_at : hover.unhovered_at) = qui::now();
    // Comes last, so whoever is notified finds the flag and its time already set.
    hover.notify();
}

HoverState set_selected(Hover& hover, bool selected) {
    // The first call finds no earlier value and stamps nothing, so a row that starts out selected
    // shows its highlight without a fade.
    if (hover.selected && *hover.selected != selected) hover.selected_at = qui::now();
    hover.selected = selected;
    // Returns a copy of the state part, which later changes to the Hover do not reach.
    return static_cast<const HoverState&>(hover);
}

qui::AnyElement hover_motion(const HoverState& state, qui::AnyElement highlight) {
    if (state.hovered) {
        // Hovered with no recorded time: the highlight shows at full strength.
        if (!state.hovered_at) return highlight;
        return fade(std::move(highlight), motion_id("hover-in", *state.hovered_at), kHoverIn, true);
    }
    // Null means no highlight at all. When the pointer leaves at T, the highlight is kept until T
    // + 310 ms, then the next render drops it.
    if (!state.unhovered_at || motion_switched_off() || !within(*state.unhovered_at, kHoverOutWindow)) return nullptr;
    return fade(std::move(highlight), motion_id("hover-out", *state.unhovered_at), kHoverOut, false,
                *state.unhovered_at + kHoverOutWindow);
}

qui::AnyElement selection_motion(const HoverState& state, bool selected, qui::AnyElement highlight) {
    // One time serves both directions; `selected` tells whether the highlight is coming or going.
    const bool moving = state.selected_at && !motion_switched_off() && within(*state.selected_at, kSelectionWindow);
    if (!moving) return selected ? std::move(highlight) : nullptr;
    // A row just deselected still gets its highlight here, fading out. The two names keep the
    // directions' ids apart.
    return fade(std::move(highlight), motion_id(selected ? "selection-in" : "selection-out", *state.selected_at),
                kSelection, selected, *state.selected_at + kSelectionWindow);
}

qui::AnyElement fade_in(qui::AnyElement element, std::string animation_id, std::chrono::milliseconds duration) {
    // Passes no settle time, since the element stays once shown. The caller's id decides whether
    // the fade goes on or begins anew.
    return fade(std::move(element), std::move(animation_id), duration, true);
}

IconMotionKind icon_motion_kind(std::string_view icon_name) {
    for (const NamedGesture& named : kNamedGestures)
        if (named.name == icon_name) return {named.gesture, named.turn, gesture_row(named.gesture).duration};
    // Names outside the table get a gesture too, a brief swell.
    return {IconGesture::Pulse, 0, gesture_row(IconGesture::Pulse).duration};
}

IconTransform motion_curve(IconGesture gesture, float turn, float t, float size) {
    const float rest = 1 - t;
    // At t = 0.5 and size 32, g is 2, rest 0.5, decay 0.25, bump about 0.71 and in_out 0.5, so Hop
    // lifts the icon about 4.2 px. Bump peaks early, near t = 0.29, and falls back more slowly
    // than it rose.
    const GestureFrame frame{.t = t,
                             .size = size,
                             .turn = turn,
                             .g = size / 16,
                             .rest = rest,
                             .decay = rest * rest,
                             .bump = std::sin(kPi * (1 - rest * rest)),
                             .in_out = t < 0.5f ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3.0f) / 2};
    return gesture_row(gesture).curve(frame);
}

qui::Icon icon_motion(const IconSpec& spec, std::optional<Moment> start) {
    qui::Icon plain = quillery::icon(spec.name, spec.size, spec.color);
    if (!start || motion_switched_off()) return plain;
    const IconMotionKind kind = icon_motion_kind(spec.name);
    const milliseconds window = kind.duration + kGestureGrace;
    // Past the window the icon carries no hook, so it is drawn without a transform and asks for no
    // frames.
    if (!within(*start, window)) return plain;
    const auto size = static_cast<float>(spec.size);
    // Linear, because the gesture's curve does its own easing. The callback copies the kind and
    // size, as it outlives this call and the caller's spec may not.
    play(plain, motion_id("gesture", *start), {kind.duration, qui::linear}, *start + window,
         [kind, size](qui::Element& e, float t) {
             const IconTransform m = motion_curve(kind.gesture, kind.turn, t, size);
             e.style().transform = {.dx = m.dx, .dy = m.dy, .sx = m.sx, .sy = m.sy, .rotation = m.rotation};
         });
    return plain;
}

}  // namespace quillery::ui::motion
