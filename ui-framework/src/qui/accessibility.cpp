#include "qui/accessibility.h"

#include "qui/text.h"
#include "qui/window.h"

#include <QAccessible>
#include <QWindow>
#include <unordered_map>

namespace qui {

namespace {

constexpr const char* kWindowProperty = "qui_window";

QAccessible::Role to_qt(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::None: return QAccessible::NoRole;
    case AccessibleRole::Button: return QAccessible::Button;
    case AccessibleRole::StaticText: return QAccessible::StaticText;
    case AccessibleRole::TextInput: return QAccessible::EditableText;
    case AccessibleRole::List: return QAccessible::List;
    case AccessibleRole::ListItem: return QAccessible::ListItem;
    case AccessibleRole::Image: return QAccessible::Graphic;
    case AccessibleRole::Group: return QAccessible::Grouping;
    case AccessibleRole::Dialog: return QAccessible::Dialog;
    case AccessibleRole::Menu: return QAccessible::PopupMenu;
    case AccessibleRole::MenuItem: return QAccessible::MenuItem;
    case AccessibleRole::CheckBox: return QAccessible::CheckBox;
    }
    return QAccessible::NoRole;
}

void collect(Element& element, std::vector<Element*>& out) {
    if (const auto* inter = element.interactivity_if_any(); inter && inter->role != AccessibleRole::None) out.push_back(&element);
    for (auto& child : element.child_elements()) collect(*child, out);
}

QString spoken_text(const Element& element) {
    const auto* inter = element.interactivity_if_any();
    if (inter && !inter->accessible_name.isEmpty()) return inter->accessible_name;
    // Without a name, the element's own text speaks for it.
    QString out;
    std::vector<const Element*> stack{&element};
    while (!stack.empty()) {
        const Element* e = stack.back();
        stack.pop_back();
        if (const auto* text = dynamic_cast<const Text*>(e)) out += (out.isEmpty() ? "" : " ") + text->content();
        for (auto it = e->child_elements().rbegin(); it != e->child_elements().rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

class WindowAccessible;

// One element, found again by its global id in whichever frame is current.
class ElementAccessible : public QAccessibleInterface {
public:
    ElementAccessible(Window& window, std::string global_id, QAccessibleInterface* parent)
        : window_(window), id_(std::move(global_id)), parent_(parent) {}
    bool isValid() const override { return element() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_.native_window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const Element* e = element();
        return e && t == QAccessible::Name ? spoken_text(*e) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const Element* e = element();
        if (!e || !window_.native_window()) return {};
        const QRect local = e->bounds().toAlignedRect();
        return QRect(window_.native_window()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        const Element* e = element();
        return e ? to_qt(e->interactivity_if_any()->role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const Element* e = element();
        if (!e) return s;
        if (const auto& focus = e->interactivity_if_any()->focus) {
            s.focusable = true;
            s.focused = focus->is_focused(window_);
        }
        return s;
    }

private:
    const Element* element() const {
        for (Element* e : accessible_elements(window_))
            if (e->global_id() == id_) return e;
        return nullptr;
    }
    Window& window_;
    std::string id_;
    QAccessibleInterface* parent_;
};

class WindowAccessible : public QAccessibleInterface {
public:
    explicit WindowAccessible(Window& window) : window_(window) {}
    // Qt drops this interface with the platform window; the element
    // interfaces go with it.
    ~WindowAccessible() override {
        for (const auto& [id, child] : children_) QAccessible::deleteAccessibleInterface(child);
    }
    bool isValid() const override { return true; }
    QObject* object() const override { return window_.native_window(); }
    QWindow* window() const override { return window_.native_window(); }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = window_.native_window()->mapFromGlobal(QPoint(x, y));
        QAccessibleInterface* found = nullptr;
        const auto elements = accessible_elements(window_);
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->bounds().contains(local)) found = child(static_cast<int>(i));
        return found;
    }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int index) const override {
        const auto elements = accessible_elements(window_);
        if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) return nullptr;
        const std::string& id = elements[static_cast<std::size_t>(index)]->global_id();
        auto it = children_.find(id);
        if (it != children_.end()) return QAccessible::accessibleInterface(it->second);
        auto* iface = new ElementAccessible(window_, id, const_cast<WindowAccessible*>(this));
        children_[id] = QAccessible::registerAccessibleInterface(iface);
        return iface;
    }
    int childCount() const override { return static_cast<int>(accessible_elements(window_).size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? window_.title() : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return window_.native_window()->geometry(); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override { return {}; }

private:
    Window& window_;
    mutable std::unordered_map<std::string, QAccessible::Id> children_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWindow*>(object);
    if (!w) return nullptr;
    const QVariant owner = w->property(kWindowProperty);
    if (!owner.isValid()) return nullptr;
    return new WindowAccessible(*static_cast<Window*>(owner.value<void*>()));
}

}  // namespace

std::vector<Element*> accessible_elements(const Window& window) {
    std::vector<Element*> out;
    if (Element* root = window.root_element()) collect(*root, out);
    return out;
}

void install_accessibility(Window& window) {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    if (auto* w = window.native_window()) w->setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(&window)));
}

}  // namespace qui
