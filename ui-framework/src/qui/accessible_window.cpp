/*
 * Answers Qt's accessibility calls for a window from its tree of nodes. Queries about nodes go
 * through tree(), which first catches up with the current frame and, after a rebuild, sorts out
 * the keys that vanished. ids_ maps element keys to Qt's interface ids; the id of a vanished key
 * moves to dropping_ and is deleted from a zero timer or by the destructor, whichever comes first.
 */
#include "qui/accessible_window.h"

#include "qui/accessible_element.h"
#include "qui/window.h"

#include <QTimer>
#include <QWindow>

namespace qui {

WindowAccessible::WindowAccessible(Window& window) : window_(window), tree_(window) {}

// Qt drops this interface with the platform window; the element interfaces go with it.
WindowAccessible::~WindowAccessible() {
    for (const auto& [key, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    for (QAccessible::Id id : *dropping_) QAccessible::deleteAccessibleInterface(id);
    // A pending timer shares this list: left filled, it would delete the same ids again.
    dropping_->clear();
}

const AccessibleTree& WindowAccessible::tree() const {
    if (tree_.refresh()) forget_vanished();
    return tree_;
}

void WindowAccessible::forget_vanished() const {
    // A list that already held ids has a timer on its way, which takes the new ones along.
    const bool was_empty = dropping_->empty();
    std::erase_if(ids_, [this](const auto& entry) {
        if (tree_.find(entry.first) >= 0) return false;
        dropping_->push_back(entry.second);
        return true;
    });
    if (!was_empty || dropping_->empty()) return;
    // The lambda holds the shared list and not `this`, so it may run after this object is gone.
    QTimer::singleShot(0, window_.native_window(), [dropping = dropping_] {
        for (QAccessible::Id id : *dropping) QAccessible::deleteAccessibleInterface(id);
        dropping->clear();
    });
}

QAccessibleInterface* WindowAccessible::node_interface(int index) const {
    const AccessibleTree& nodes = tree();
    // Qt hands out mutable interfaces from const methods, hence the cast.
    if (index == 0) return const_cast<WindowAccessible*>(this);
    if (index < 0 || index >= nodes.size()) return nullptr;
    const std::string& key = nodes.node(index).key;
    // When Qt no longer knows the stored id, a new interface is made and its id replaces the old
    // one under the same key.
    if (auto it = ids_.find(key); it != ids_.end())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    auto* made = new ElementAccessible(*this, key);
    ids_[key] = QAccessible::registerAccessibleInterface(made);
    return made;
}

int WindowAccessible::index_in_parent(int node) const {
    const AccessibleTree& nodes = tree();
    if (node <= 0 || node >= nodes.size()) return -1;
    // The result is a position, not a node index: under a parent with the children 1, 4 and 6,
    // node 4 gives 1.
    const auto& siblings = nodes.node(nodes.node(node).parent).children;
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

QAccessibleInterface* WindowAccessible::child_at(int node, QPoint global) const {
    QWindow* w = window_.native_window();
    if (!w) return nullptr;
    // Node rectangles are in window coordinates, so the point is brought there first. Only direct
    // children are tested; a deeper hit takes another call with the child's index.
    const QPointF local = w->mapFromGlobal(global);
    const AccessibleTree& nodes = tree();
    if (node < 0 || node >= nodes.size()) return nullptr;
    const auto& children = nodes.node(node).children;
    // Later children paint over earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (nodes.visible_rect(*it).contains(local)) return node_interface(*it);
    return nullptr;
}

QObject* WindowAccessible::object() const { return window_.native_window(); }
QWindow* WindowAccessible::window() const { return window_.native_window(); }

QAccessibleInterface* WindowAccessible::parent() const { return QAccessible::queryAccessibleInterface(qApp); }

QAccessibleInterface* WindowAccessible::child(int index) const {
    const auto& children = tree().node(0).children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return node_interface(children[static_cast<std::size_t>(index)]);
}

int WindowAccessible::childCount() const { return static_cast<int>(tree().node(0).children.size()); }

int WindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* element = dynamic_cast<const ElementAccessible*>(child);
    // A null child fails the cast and ends here too, as does an element of another window. Nodes
    // deeper than the first level give -1 below.
    if (!element || &element->owner() != this) return -1;
    const int node = tree().find(element->key());
    return node >= 0 && tree().node(node).parent == 0 ? index_in_parent(node) : -1;
}

QString WindowAccessible::text(QAccessible::Text t) const { return t == QAccessible::Name ? window_.title() : QString(); }

QRect WindowAccessible::rect() const {
    QWindow* w = window_.native_window();
    return w ? w->geometry() : QRect();
}

QAccessible::Role WindowAccessible::role() const {
    QWindow* w = window_.native_window();
    return w && w->type() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
}

QAccessible::State WindowAccessible::state() const {
    QAccessible::State s;
    QWindow* w = window_.native_window();
    // Without a native window the state is invisible, and neither active nor focusable.
    s.invisible = !w || !w->isVisible();
    s.active = w && w->isActive();
    s.focusable = w && !(w->flags() & Qt::WindowDoesNotAcceptFocus);
    return s;
}

}  // namespace qui
