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

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr milliseconds kHoverIn = 120ms;
constexpr milliseconds kHoverOut = 260ms;
constexpr milliseconds kHoverOutWindow = 310ms;
constexpr milliseconds kSelection = 230ms;
constexpr milliseconds kSelectionWindow = 280ms;
constexpr milliseconds kGestureGrace = 50ms;

// True while `since` lies less than `window` ago, or the clock reads earlier.
bool within(Moment since, milliseconds window) { return qui::now() - since < window; }

// Plays a one-shot animation on `element`. Until `settle_at` the window keeps
// drawing frames, so an element whose motion window has closed is dropped by
// the next render rather than lingering invisibly.
void play(qui::Element& element, std::string id, qui::Animation animation, std::optional<Moment> settle_at,
          std::function<void(qui::Element&, float)> apply) {
    element.add_before_layout([id = std::move(id), animation = std::move(animation), settle_at,
                               apply = std::move(apply)](qui::Element& e, qui::Window& window) {
        const double t = qui::animation_progress(window, id, animation);
        apply(e, static_cast<float>(animation.easing(t)));
        if (settle_at && qui::now() < *settle_at) window.request_animation_frame();
    });
}

qui::AnyElement fade(qui::AnyElement element, std::string id, milliseconds duration, bool in,
                     std::optional<Moment> settle_at = std::nullopt) {
    if (!element) return element;
    play(*element, std::move(id), ease_out_animation(duration), settle_at,
         [in](qui::Element& e, float eased) { e.style().opacity = in ? eased : 1.0f - eased; });
    return element;
}

struct NamedKind {
    std::string_view name;
    int kind;
    float turn;
};

constexpr std::array<NamedKind, 29> kNamedKinds{{
    {"house", 0, 0},
    {"tray", 1, 0},
    {"tray.2", 1, 0},
    {"tray.and.arrow.up", 2, 0},
    {"arrow.down.circle", 3, 0},
    {"bell", 4, 0},
    {"flag", 5, 0},
    {"tag", 6, 0},
    {"paperplane", 7, 0},
    {"arrowshape.turn.up.left", 8, 0},
    {"archivebox", 9, 0},
    {"line.3.horizontal.decrease", 10, 0},
    {"doc", 11, 0},
    {"paintpalette", 12, 0},
    {"questionmark.bubble", 13, 0},
    {"gearshape", 14, 120},
    {"plus", 14, 90},
    {"point.3.connected.trianglepath.dotted", 15, 0},
    {"sparkle", 16, 0},
    {"checklist", 17, 0},
    {"square.and.pencil", 18, 0},
    {"signature", 19, 0},
    {"text.quote", 20, 0},
    {"key", 21, 0},
    {"trash", 22, 0},
    {"xmark.bin", 22, 0},
    {"folder", 23, 0},
    {"envelope.open", 23, 0},
    {"chevron.left", 24, 0},
}};
constexpr int kPulse = 25;

milliseconds kind_duration(int kind) {
    switch (kind) {
        case 1: case 2: case 5: case 6: case 11: case 12: case 13: case 18: case 19: return 620ms;
        case 4: case 22: return 720ms;
        case 14: case 15: case 16: return 580ms;
        default: return 440ms;
    }
}

constexpr float kPi = std::numbers::pi_v<float>;

// Rotation by the transform's angle about a pivot relative to the centre.
void rotate_about(IconTransform& out, float p, float q) {
    const float theta = out.rotation * kPi / 180.0f;
    out.dx = p - (p * std::cos(theta) - q * std::sin(theta));
    out.dy = q - (p * std::sin(theta) + q * std::cos(theta));
}

void scale_about(IconTransform& out, float p, float q) {
    out.dx = p * (1 - out.sx);
    out.dy = q * (1 - out.sy);
}

}  // namespace

std::shared_ptr<Hover> hover_state(qui::Window& window, const std::string& key) {
    return window.element_state<Hover>(key, [] { return std::make_shared<Hover>(); });
}

bool motion_switched_off() { return qui::App::no_activate(); }

std::string motion_id(std::string_view name, Moment moment) {
    const auto since = moment.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    // FNV-1a over the two parts: stable for the life of the process.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint64_t part : {static_cast<std::uint64_t>(seconds.count()), static_cast<std::uint64_t>(nanos.count())}) {
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (part >> shift) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return fmt::format("{}-{:016x}", name, hash);
}

float ease_out_cubic(float t) {
    const float rest = 1 - t;
    return 1 - rest * rest * rest;
}

qui::Animation ease_out_animation(std::chrono::milliseconds duration) {
    return {duration, [](double t) { return static_cast<double>(ease_out_cubic(static_cast<float>(t))); }};
}

void set_hovered(Hover& hover, bool hovered) {
    if (hover.hovered == hovered) return;
    hover.hovered = hovered;
    (hovered ? hover.hovered_at : hover.unhovered_at) = qui::now();
    hover.notify();
}

HoverState set_selected(Hover& hover, bool selected) {
    if (hover.selected && *hover.selected != selected) hover.selected_at = qui::now();
    hover.selected = selected;
    return static_cast<const HoverState&>(hover);
}

qui::AnyElement hover_motion(const HoverState& state, qui::AnyElement highlight) {
    if (state.hovered) {
        if (!state.hovered_at) return highlight;
        return fade(std::move(highlight), motion_id("hover-in", *state.hovered_at), kHoverIn, true);
    }
    if (!state.unhovered_at || motion_switched_off() || !within(*state.unhovered_at, kHoverOutWindow)) return nullptr;
    return fade(std::move(highlight), motion_id("hover-out", *state.unhovered_at), kHoverOut, false,
                *state.unhovered_at + kHoverOutWindow);
}

qui::AnyElement selection_motion(const HoverState& state, bool selected, qui::AnyElement highlight) {
    const bool moving = state.selected_at && !motion_switched_off() && within(*state.selected_at, kSelectionWindow);
    if (!moving) return selected ? std::move(highlight) : nullptr;
    return fade(std::move(highlight), motion_id(selected ? "selection-in" : "selection-out", *state.selected_at),
                kSelection, selected, *state.selected_at + kSelectionWindow);
}

qui::AnyElement fade_in(qui::AnyElement element, std::string animation_id, std::chrono::milliseconds duration) {
    return fade(std::move(element), std::move(animation_id), duration, true);
}

IconMotionKind icon_motion_kind(std::string_view icon_name) {
    for (const NamedKind& named : kNamedKinds)
        if (named.name == icon_name) return {named.kind, named.turn, kind_duration(named.kind)};
    return {kPulse, 0, kind_duration(kPulse)};
}

IconTransform motion_curve(int kind, float turn, float t, float size) {
    const float g = size / 16;
    const float rest = 1 - t;
    const float decay = rest * rest;
    const float bump = std::sin(kPi * (1 - rest * rest));
    const float in_out = t < 0.5f ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3.0f) / 2;
    const auto wave = [t](float cycles) { return std::sin(cycles * kPi * t); };
    IconTransform out;
    switch (kind) {
        case 0: out.dy = -3 * g * bump; out.sy = 1 + 0.05f * bump; break;
        case 1: out.dy = 2.5f * g * decay * wave(2); break;
        case 2: out.dy = -2.5f * g * decay * wave(2); break;
        case 3: out.sx = 1 + 0.04f * bump; out.sy = 1 - 0.1f * bump; scale_about(out, 0, 0.45f * size); break;
        case 4: out.rotation = 18 * decay * wave(5); rotate_about(out, 0, -0.42f * size); break;
        case 5: out.rotation = 10 * decay * wave(3); rotate_about(out, -0.33f * size, 0.42f * size); break;
        case 6: out.rotation = 16 * decay * wave(3); rotate_about(out, -0.19f * size, -0.19f * size); break;
        case 7: out.dx = 4 * g * bump; out.dy = -4 * g * bump; out.rotation = -8 * bump; break;
        case 8: out.dx = -3 * g * bump; out.rotation = -10 * bump; break;
        case 9: out.sx = 1 + 0.06f * bump; out.sy = 1 - 0.18f * bump; scale_about(out, 0, 0.4f * size); break;
        case 10: out.sx = 1 - 0.28f * bump; break;
        case 11: out.rotation = -12 * decay * wave(3); break;
        case 12: {
            const float radius = 1.6f * g * rest;
            out.dx = radius * std::sin(2 * kPi * in_out);
            out.dy = radius * (std::cos(2 * kPi * in_out) - 1);
            out.rotation = 8 * decay * wave(2);
            break;
        }
        case 13: {
            const float wobble = 0.12f * decay * wave(4);
            out.sx = 1 + wobble;
            out.sy = 1 - wobble;
            break;
        }
        case 14: out.rotation = turn * in_out; break;
        case 15: out.rotation = 180 * in_out; out.sx = out.sy = 1 - 0.15f * bump; break;
        case 16: out.rotation = 90 * in_out; out.sx = out.sy = 1 + 0.22f * bump; break;
        case 17: out.rotation = -8 * bump; out.sx = out.sy = 1 + 0.14f * bump; break;
        case 18: out.rotation = 12 * decay * wave(4); rotate_about(out, -0.35f * size, 0.35f * size); break;
        case 19: out.dx = 2.5f * g * decay * wave(2); out.dy = -1.5f * g * decay * wave(4); break;
        case 20: out.dx = 2.5f * g * bump; out.sx = 1 - 0.08f * bump; break;
        case 21: out.rotation = -35 * bump; break;
        case 22: out.rotation = 9 * decay * wave(6); rotate_about(out, 0, 0.4f * size); break;
        case 23: out.sx = 1 + 0.04f * bump; out.sy = 1 + 0.14f * bump; scale_about(out, 0, 0.4f * size); break;
        case 24: out.dx = -3 * g * decay * wave(2); break;
        default: out.sx = out.sy = 1 + 0.14f * bump; break;
    }
    return out;
}

qui::Icon icon_motion(const IconSpec& spec, std::optional<Moment> start) {
    qui::Icon plain = quillery::icon(spec.name, spec.size, spec.color);
    if (!start || motion_switched_off()) return plain;
    const IconMotionKind kind = icon_motion_kind(spec.name);
    const milliseconds window = kind.duration + kGestureGrace;
    if (!within(*start, window)) return plain;
    const auto size = static_cast<float>(spec.size);
    play(plain, motion_id("gesture", *start), {kind.duration, qui::linear}, *start + window,
         [kind, size](qui::Element& e, float t) {
             const IconTransform m = motion_curve(kind.kind, kind.turn, t, size);
             e.style().transform = {.dx = m.dx, .dy = m.dy, .sx = m.sx, .sy = m.sy, .rotation = m.rotation};
         });
    return plain;
}

}  // namespace quillery::ui::motion
