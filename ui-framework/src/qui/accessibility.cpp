/*
 * Connects the framework's windows to Qt's accessibility layer. install_accessibility tags the
 * native window with a pointer to its Window, and the factory reads that tag when Qt asks for an
 * interface. After a frame, the window's interface is looked up again and its announcer reports
 * changes, which may leave through send_accessible_event to a test's sink or to the platform
 * bridge.
 */
#include "qui/accessibility.h"

#include "qui/accessible_announcer.h"
#include "qui/accessible_window.h"
#include "qui/app.h"
#include "qui/window.h"

#include <QAccessible>
#include <QWindow>

namespace qui {

namespace {

constexpr const char* kWindowProperty = "qui_window";

AccessibleEventSink& event_sink() {
    // One sink for the whole process, so a sink set for one window receives the events of the
    // others too.
    static AccessibleEventSink sink;
    return sink;
}

// The window's interface with what it announced last.
class AnnouncingWindowAccessible final : public WindowAccessible {
public:
    using WindowAccessible::WindowAccessible;
    void frame_drawn() { announcer_.frame_drawn(*this); }

private:
    // Qt caches the interface per object, so this state lasts from one frame to the next and
    // changes can be told against it.
    AccessibleAnnouncer announcer_;
};

void collect(Element& element, std::vector<Element*>& out) {
    // A name without a role is not enough to be listed. Parents come before their children.
    if (const auto* inter = element.interactivity_if_any(); inter && inter->role != AccessibleRole::None) out.push_back(&element);
    for (auto& child : element.child_elements()) collect(*child, out);
}

// A screen reader that connects after a window's last frame (the bridge
// comes up while the windows are being drawn) would take the next frame as
// where it started and not hear what that frame changed: what the windows
// show when it connects is where it starts.
class ActivationWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (!active) return;
        for (Window* window : App::get().windows()) announce_accessibility_changes(*window);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWindow*>(object);
    // Returning null lets Qt try its other factories, so untagged windows and other objects keep
    // their usual interfaces.
    if (!w) return nullptr;
    const QVariant owner = w->property(kWindowProperty);
    if (!owner.isValid()) return nullptr;
    return new AnnouncingWindowAccessible(*static_cast<Window*>(owner.value<void*>()));
}

}  // namespace

std::vector<Element*> accessible_elements(const Window& window) {
    std::vector<Element*> out;
    if (Element* root = window.root_element()) collect(*root, out);
    return out;
}

// What the slot states wins, and what it leaves unset keeps the rendered element's value: a slot
// with only a name renames a button without taking its role away.
void carry_accessibility(const Element& slot, Element& rendered) {
    const Interactivity* from = slot.interactivity_if_any();
    if (!from) return;
    Interactivity& to = rendered.interactivity();
    if (from->role != AccessibleRole::None) to.role = from->role;
    if (!from->accessible_name.isEmpty()) to.accessible_name = from->accessible_name;
    const AccessibleProps& told = from->accessible;
    AccessibleProps& props = to.accessible;
    if (!told.description.isEmpty()) props.description = told.description;
    if (!told.target.isEmpty()) props.target = told.target;
    if (told.checked) props.checked = told.checked;
    if (told.selected) props.selected = told.selected;
    if (told.expanded) props.expanded = told.expanded;
    if (told.text) props.text = told.text;
    // These two can only be switched on by the slot; a false there does not clear a true on the
    // rendered element.
    props.disabled = props.disabled || told.disabled;
    props.has_popup = props.has_popup || told.has_popup;
}

void install_accessibility(Window& window) {
    // The static initialiser runs once per process, so later windows only get their property set
    // and the factory is not registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        static ActivationWatch watch;
        QAccessible::installActivationObserver(&watch);
        return true;
    }();
    (void)installed;
    if (auto* w = window.native_window()) w->setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(&window)));
}

QAccessibleInterface* accessible_root_of(QWindow* window) {
    // The property is checked first so that a window without the tag yields null, not an interface
    // Qt would supply by itself.
    return window && window->property(kWindowProperty).isValid() ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

void accessibility_frame_drawn(Window& window) {
    if (QAccessible::isActive()) announce_accessibility_changes(window);
}

// Setting an empty function sends announcements back to the platform's bridge.
void set_accessible_event_sink(AccessibleEventSink sink) { event_sink() = std::move(sink); }

void send_accessible_event(QAccessibleEvent& event) {
    if (event_sink()) event_sink()(event);
    else QAccessible::updateAccessibility(&event);
}

void announce_accessibility_changes(Window& window) {
    // The cast gives null for a missing or untagged window, and then nothing is announced.
    if (auto* iface = dynamic_cast<AnnouncingWindowAccessible*>(accessible_root_of(window.native_window()))) iface->frame_drawn();
}

}  // namespace qui
