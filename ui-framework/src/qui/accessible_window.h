#pragma once

#include "qui/accessible_tree.h"

#include <QAccessibleInterface>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qui {

class Window;

// The window as a screen reader sees it: named by its title, with the nodes
// of its element tree below it. Element interfaces are made when first asked
// for and kept by element key, so a node keeps its identity from frame to
// frame while its element is rebuilt.
class WindowAccessible : public QAccessibleInterface {
public:
    explicit WindowAccessible(Window& window);
    ~WindowAccessible() override;

    Window& owner() const { return window_; }
    // The nodes of the window's current frame.
    const AccessibleTree& tree() const;
    // The interface of a node of tree(); node 0 is this window.
    QAccessibleInterface* node_interface(int index) const;
    // The index among its parent's children of the node with this key, or -1.
    int index_in_parent(int node) const;
    // The child of `node` whose bounds hold a global point, topmost first.
    QAccessibleInterface* child_at(int node, QPoint global) const;

    bool isValid() const override { return true; }
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override { return child_at(0, QPoint(x, y)); }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    // Interfaces of elements gone from the frame are dropped once the call
    // that noticed it has returned, as the caller may still hold them.
    void forget_vanished() const;

    Window& window_;
    mutable AccessibleTree tree_;
    mutable std::unordered_map<std::string, QAccessible::Id> ids_;
    std::shared_ptr<std::vector<QAccessible::Id>> dropping_ = std::make_shared<std::vector<QAccessible::Id>>();
};

}  // namespace qui
