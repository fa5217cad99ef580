#pragma once

#include "qui/element.h"

#include <chrono>
#include <functional>
#include <string>

namespace qui {

using Easing = std::function<double(double)>;
double linear(double t);
double ease_out_cubic(double t);
double ease_in_out_cubic(double t);

struct Animation {
    std::chrono::milliseconds duration{200};
    Easing easing = linear;
    bool repeat = false;
};

// The progress (0..1, before easing) of the animation kept under `id`,
// started at the first frame that asks for it; the window is asked for
// further frames until it ends. With QUILLERY_NO_ACTIVATE it is always 1.
double animation_progress(Window& window, const std::string& id, const Animation& animation);

// Plays `animation` on `element`: every frame, `apply` gets the element and
// the eased progress and adjusts its style (opacity, transform, ...). The
// start time lives under `id`, so a new id starts the animation again.
template <class E>
std::decay_t<E> with_animation(E&& element, std::string id, Animation animation,
                               std::function<void(std::decay_t<E>&, double)> apply) {
    using T = std::decay_t<E>;
    T out = std::forward<E>(element);
    out.add_before_layout([id = std::move(id), animation = std::move(animation), apply = std::move(apply)](Element& e, Window& w) {
        const double t = animation_progress(w, id, animation);
        apply(static_cast<T&>(e), animation.easing ? animation.easing(t) : t);
    });
    return out;
}

}  // namespace qui
