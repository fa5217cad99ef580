/*
 * Drives a window with simulated mouse, wheel and key events. Clicks and drags are built from
 * press, move and release, which share the held buttons and the last pointer position, so a press
 * elsewhere is preceded by a move. Gestures end by settling the window, so the next one meets an
 * up-to-date tree. A shared clock stamps mouse and wheel events, and its jumps decide which
 * presses Qt joins into a double click.
 */
#include "qui/platform_input.h"

#include "qui/key_codes.h"
#include "qui/keystroke.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <stdexcept>
#include <utility>

// Qt's own entries for simulated input, which its test library uses too: the
// event takes the platform's road into the window.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace qui::testing {

namespace {

// The platform's clock for simulated input, shared by every window as the
// platform's is: each event comes a millisecond after the one before.
int next_event_time(int after = 1) {
    // Static, so time keeps rising across all PlatformInput objects, whichever window they drive.
    static int now = 1000;
    now += after;
    return now;
}

int double_click_interval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

struct HeldModifier {
    bool Modifiers::*flag;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
};

// key() presses modifiers in this order and releases them in reverse.
constexpr HeldModifier kModifierKeys[] = {
    {&Modifiers::control, Qt::Key_Control, Qt::ControlModifier},
    {&Modifiers::alt, Qt::Key_Alt, Qt::AltModifier},
    {&Modifiers::shift, Qt::Key_Shift, Qt::ShiftModifier},
    {&Modifiers::platform, Qt::Key_Meta, Qt::MetaModifier},
};

}  // namespace

// The window is kept by reference and must outlive this object.
PlatformInput::PlatformInput(Window& window, std::function<void()> settle) : window_(window), settle_(std::move(settle)) {
    if (!window_.native_window()) throw std::runtime_error("the window has no platform window");
}

// Queued events run first, since they may be what makes the window dirty. A given `settle_`
// replaces the drawing loop; otherwise six draws are the limit, so a window that dirties itself on
// each draw cannot hang the caller.
void PlatformInput::settle() {
    QCoreApplication::processEvents();
    if (settle_) return settle_();
    for (int i = 0; i < 6 && (window_.is_dirty() || !window_.root_element()); ++i) window_.draw();
}

// `held_` must already show the buttons as they are after the event, which is why press adds its
// button and release removes it before calling here.
void PlatformInput::mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QWindow* native = window_.native_window();
    pointer_ = at;
    qt_handleMouseEvent(native, at, native->mapToGlobal(at), held_, button, type, modifiers, next_event_time());
}

void PlatformInput::press(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // The move goes first, while the new button is still up, so the window sees the pointer arrive
    // before the press.
    if (at != pointer_) move(at);
    held_ |= button;
    mouse(QEvent::MouseButtonPress, at, button, modifiers);
    settle();
}

void PlatformInput::release(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (at != pointer_) move(at);
    held_ &= ~Qt::MouseButtons(button);
    mouse(QEvent::MouseButtonRelease, at, button, modifiers);
    settle();
}

void PlatformInput::move(QPointF to) {
    mouse(QEvent::MouseMove, to, Qt::NoButton, {});
    settle();
}

void PlatformInput::click(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    press(at, button, modifiers);
    release(at, button, modifiers);
    next_event_time(double_click_interval() + 1);  // the next press starts a click of its own
}

void PlatformInput::double_click(QPointF at, Qt::MouseButton button) {
    press(at, button);
    release(at, button);
    // With the clock moving a millisecond an event, this press comes 2 ms after the first, well
    // within the double-click interval.
    press(at, button);
    release(at, button);
    next_event_time(double_click_interval() + 1);
}

void PlatformInput::drag(QPointF from, QPointF to, int steps) {
    press(from);
    // From x 0 to 60 in six steps, the moves land on 10, 20 and so on to 60. The last one reaches
    // `to`, so release sends no further move.
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<double>(i) / steps));
    release(to);
    next_event_time(double_click_interval() + 1);
}

void PlatformInput::wheel(QPointF at, QPoint angle_delta, Qt::KeyboardModifiers modifiers) {
    if (at != pointer_) move(at);
    QWindow* native = window_.native_window();
    QWheelEvent event(at, native->mapToGlobal(at), QPoint(), angle_delta, held_, modifiers, Qt::NoScrollPhase, false);
    // The event goes straight to the window rather than through Qt's mouse entry, so its time is
    // set by hand.
    event.setTimestamp(static_cast<quint64>(next_event_time()));
    QCoreApplication::sendEvent(native, &event);
    settle();
}

void PlatformInput::key_event(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Qt's key entry takes no timestamp; this just moves the shared clock on.
    next_event_time();
    qt_handleKeyEvent(window_.native_window(), type, key, modifiers, text, false, 1);
}

void PlatformInput::key(const std::string& keystroke) {
    const auto parsed = Keystroke::parse(keystroke);
    if (!parsed) throw std::runtime_error(parsed.error());
    const int code = qt_key_for_name(parsed->key);
    if (code == 0) throw std::runtime_error("no key is named " + parsed->key);
    Qt::KeyboardModifiers held;
    for (const HeldModifier& m : kModifierKeys) {
        if (!(parsed->modifiers.*m.flag)) continue;
        // The modifier is added before its own press and removed before its own release. For
        // "ctrl-shift-k", Control goes down with Ctrl held, Shift with both, then k; Shift comes
        // up with Ctrl left, and Control with none.
        held |= m.modifier;
        key_event(QEvent::KeyPress, m.key, held, {});
    }
    // Chords carry no text, so a shortcut does not type its letter as well. Shift alone is not a
    // chord: "shift-a" sends "A".
    const bool chord = parsed->modifiers.control || parsed->modifiers.alt || parsed->modifiers.platform;
    QString text;
    if (!chord && parsed->key.size() == 1) text = parsed->modifiers.shift ? QString::fromStdString(parsed->key).toUpper()
                                                                         : QString::fromStdString(parsed->key);
    else if (!chord && parsed->key == "space") text = QStringLiteral(" ");
    key_event(QEvent::KeyPress, code, held, text);
    key_event(QEvent::KeyRelease, code, held, text);
    for (auto m = std::rbegin(kModifierKeys); m != std::rend(kModifierKeys); ++m) {
        if (!(parsed->modifiers.*(m->flag))) continue;
        held &= ~Qt::KeyboardModifiers(m->modifier);
        key_event(QEvent::KeyRelease, m->key, held, {});
    }
    settle();
}

void PlatformInput::type(const QString& text) {
    for (const QChar c : text) {
        // Qt's codes for letters equal their upper-case Unicode values; the character's real case
        // travels in the text, and no Shift is sent.
        const int code = static_cast<int>(c.toUpper().unicode());
        key_event(QEvent::KeyPress, code, {}, QString(c));
        key_event(QEvent::KeyRelease, code, {}, QString(c));
    }
    settle();
}

QPointF PlatformInput::centre_of(const std::string& id) {
    // Settling first makes the lookup and the geometry reflect input already sent.
    settle();
    const Element* element = window_.find_element(id);
    if (!element) throw std::runtime_error("no element with id " + id);
    const auto& g = element->geometry();
    // The clip's centre is a point that shows even when the element is partly scrolled away; an
    // empty clip falls back to the whole bounds.
    return g.clip.isEmpty() ? g.bounds.center() : g.clip.center();
}

void PlatformInput::click(const std::string& id, Qt::MouseButton button) { click(centre_of(id), button); }

void PlatformInput::double_click(const std::string& id) { double_click(centre_of(id)); }

}  // namespace qui::testing
