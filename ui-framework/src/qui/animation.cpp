/*
 * Turns the time since an animation was first asked for into a progress from 0 to 1, and requests
 * frames for as long as it runs.
 */
#include "qui/animation.h"

#include "qui/app.h"

#include <algorithm>
#include <cmath>

namespace qui {

double linear(double t) { return t; }
double ease_out_cubic(double t) { return 1 - std::pow(1 - t, 3); }
// The halves meet at 0.5: 0.25 gives 0.0625 and 0.75 gives 0.9375.
double ease_in_out_cubic(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }

namespace {
struct AnimationStart {
    FrameClock::time_point at;
};
}  // namespace

double animation_progress(Window& window, const std::string& id, const Animation& animation) {
    auto start = window.element_state<AnimationStart>("animation:" + id, [] {
        return std::make_shared<AnimationStart>(AnimationStart{App::get().clock().now()});
    });
    // Returning here also keeps a zero duration out of the division below.
    if (App::no_activate() || animation.duration.count() <= 0) return 1.0;
    const auto elapsed = std::chrono::duration<double, std::milli>(App::get().clock().now() - start->at).count();
    double t = elapsed / static_cast<double>(animation.duration.count());
    if (animation.repeat) {
        // 500 ms into a 200 ms animation is 2.5, which wraps to 0.5.
        t = std::fmod(std::max(0.0, t), 1.0);
        window.request_animation_frame();
        return t;
    }
    // A clock reading earlier than the start counts as the start.
    t = std::clamp(t, 0.0, 1.0);
    if (t < 1.0) window.request_animation_frame();
    return t;
}

}  // namespace qui
