#pragma once

#include "qui/keystroke.h"

#include <QPointF>
#include <QStringList>
#include <optional>

namespace qui {

enum class MouseButton { Left, Right, Middle, Back, Forward };
enum class DispatchPhase { Capture, Bubble };

struct MouseDownEvent {
    QPointF position;
    MouseButton button = MouseButton::Left;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseUpEvent {
    QPointF position;
    MouseButton button = MouseButton::Left;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseMoveEvent {
    QPointF position;
    std::optional<MouseButton> pressed_button;
    Modifiers modifiers;
};

// Pixel deltas; positive y means the content should move down (scroll up).
struct ScrollWheelEvent {
    QPointF position;
    QPointF delta;
    Modifiers modifiers;
};

struct ClickEvent {
    MouseDownEvent down;
    MouseUpEvent up;
    int click_count() const { return up.click_count; }
};

struct KeyDownEvent {
    Keystroke keystroke;
    bool is_held = false;
};

// Files dragged in from outside the program.
struct ExternalPaths {
    QStringList paths;
};

}  // namespace qui
