// The on/off switch of boolean settings: a pill track whose white knob
// slides right when on. Stateless: the owner passes the state each render
// and gets the requested new state through the callback.
#pragma once

#include "qui/div.h"

#include <functional>
#include <string>

namespace quillery {

// Receives the requested state (the opposite of the rendered one).
using ToggleChange = std::function<void(bool on, qui::Window&)>;

inline constexpr double kToggleKnobTravel = 16;

// The track carries `id`; the knob's slide is keyed "{id}-knob-true|false",
// so every change of state starts a new slide.
qui::Div toggle_switch(std::string id, bool on, ToggleChange on_change);

}  // namespace quillery
