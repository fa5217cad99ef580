#pragma once

#include "qui/window.h"

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <functional>
#include <string>

namespace qui::testing {

// Input sent the way the platform delivers it: Qt events into the window's
// QWindow, through Qt's own event handling (which makes a double click out
// of two presses close in time), with times that move on as a user's would.
// Positions are window coordinates. After each gesture the window draws the
// frames its input asked for (or runs `settle`, for windows whose program
// has work of its own to finish).
class PlatformInput {
public:
    explicit PlatformInput(Window& window, std::function<void()> settle = nullptr);

    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void release(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    // Moves the pointer, with the buttons pressed so far still held.
    void move(QPointF to);
    // A press and release that the next press does not continue.
    void click(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void double_click(QPointF at, Qt::MouseButton button = Qt::LeftButton);
    // Press at `from`, moves in steps to `to` with the left button held, release there.
    void drag(QPointF from, QPointF to, int steps = 6);
    // Wheel notches (120 a notch, as mice report them); positive y rolls away from the user.
    void wheel(QPointF at, QPoint angle_delta, Qt::KeyboardModifiers modifiers = {});
    // "escape", "ctrl-shift-k", "a": modifiers go down first and up last, as on a keyboard.
    void key(const std::string& keystroke);
    void type(const QString& text);

    // By element id, at the centre of the part of it that shows.
    void click(const std::string& id, Qt::MouseButton button = Qt::LeftButton);
    void double_click(const std::string& id);
    QPointF centre_of(const std::string& id);

private:
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void key_event(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void settle();

    Window& window_;
    std::function<void()> settle_;
    Qt::MouseButtons held_;
    QPointF pointer_;
};

}  // namespace qui::testing
