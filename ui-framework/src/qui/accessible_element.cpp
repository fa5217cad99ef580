/*
 * Answers Qt's accessibility queries and requests for one node of a window's tree. An object holds
 * a key rather than an element and looks the node up again when asked, so it outlives frames and
 * gives empty, null or -1 answers once its key is gone. Where a node may be an inline part, that
 * case is handled first, because its element is the whole text around it. Edits and selections go
 * to the element's AccessibleText, followed by a notification of the window; presses and focus
 * requests are checked against actionNames first.
 */
#include "qui/accessible_element.h"

#include "qui/accessible_actions.h"
#include "qui/accessible_rows.h"
#include "qui/accessible_traits.h"
#include "qui/accessible_window.h"
#include "qui/inline_part.h"
#include "qui/window.h"

#include <QWindow>
#include <algorithm>

namespace qui {

namespace {

// The element must have interactivity, as the pointer is used unchecked.
bool is_checkable(const Element& element) { return element.interactivity_if_any()->accessible.checked.has_value(); }

// Null stands both for a missing element and for one without editable text, so callers need a
// single test for the two.
AccessibleText* text_of(const Element* element) {
    return element ? element->interactivity_if_any()->accessible.text.get() : nullptr;
}

QRect on_screen(const QRectF& local, QWindow* window) {
    // Rounds outwards to whole pixels so that no edge is cut off: x 10.4 with width 20 becomes x
    // 10 with width 21. Without a native window there is no screen position, and the result is an
    // empty rectangle.
    const QRect aligned = local.toAlignedRect();
    return window ? QRect(window->mapToGlobal(aligned.topLeft()), aligned.size()) : QRect();
}

// A range from two offsets in either order, kept inside the text.
TextRange clamped(const AccessibleText& text, int a, int b) {
    const int length = static_cast<int>(text.text().size());
    if (b < 0) b = length;  // -1 reaches the end
    // In a text of 5 units (9, 2) gives {2, 5} and (3, -1) gives {3, 5}. A negative first offset
    // becomes 0; only the second one can stand for the end.
    a = std::clamp(a, 0, length);
    b = std::clamp(b, 0, length);
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace

// The rows helper refers back to this object and is owned by it, so neither outlives the other. It
// is handed out only while the element is a list that renders some of its rows.
ElementAccessible::ElementAccessible(const WindowAccessible& owner, std::string key)
    : owner_(owner), key_(std::move(key)), rows_(std::make_unique<AccessibleRows>(*this)) {}

// Defined here because the unique_ptr needs the complete AccessibleRows to delete it, and the
// header only declares that class.
ElementAccessible::~ElementAccessible() = default;

// Looked up on every call, since an index is good only for the tree it came from. A negative
// result means the key is not in the current tree.
int ElementAccessible::node() const { return owner_.tree().find(key_); }

Element* ElementAccessible::element() const {
    const int index = node();
    return index < 0 ? nullptr : owner_.tree().node(index).element;
}

// Null both for a node that is gone and for one that is a whole element. Callers that must tell
// these apart ask element() as well.
const InlinePart* ElementAccessible::part() const {
    const int index = node();
    return index < 0 ? nullptr : owner_.tree().part_of(index);
}

QWindow* ElementAccessible::window() const { return owner_.owner().native_window(); }

QAccessibleInterface* ElementAccessible::childAt(int x, int y) const {
    const int index = node();
    return index < 0 ? nullptr : owner_.child_at(index, QPoint(x, y));
}

QAccessibleInterface* ElementAccessible::parent() const {
    const int index = node();
    return index < 0 ? nullptr : owner_.node_interface(owner_.tree().node(index).parent);
}

QAccessibleInterface* ElementAccessible::child(int i) const {
    const int index = node();
    if (index < 0) return nullptr;
    const auto& children = owner_.tree().node(index).children;
    if (i < 0 || static_cast<std::size_t>(i) >= children.size()) return nullptr;
    return owner_.node_interface(children[static_cast<std::size_t>(i)]);
}

int ElementAccessible::childCount() const {
    const int index = node();
    return index < 0 ? 0 : static_cast<int>(owner_.tree().node(index).children.size());
}

// Compares owner and key instead of interface pointers. A node of another window, or one deeper
// than a direct child, gives -1.
int ElementAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* other = dynamic_cast<const ElementAccessible*>(child);
    const int index = node();
    if (!other || &other->owner_ != &owner_ || index < 0) return -1;
    const int child_node = owner_.tree().find(other->key_);
    return child_node >= 0 && owner_.tree().node(child_node).parent == index ? owner_.index_in_parent(child_node) : -1;
}

QString ElementAccessible::text(QAccessible::Text t) const {
    Element* e = element();
    if (!e) return {};
    // Must come before the element's own answers, or a link would be given the name of the entire
    // text around it.
    if (const InlinePart* p = part()) {
        if (t == QAccessible::Name) return p->name;
        // A link named by its address says nothing more as its description.
        return t == QAccessible::Description && p->target != p->name ? p->target : QString();
    }
    switch (t) {
    case QAccessible::Name: return accessible_name_of(*e, owner_.owner());
    case QAccessible::Description: return accessible_description_of(*e, owner_.owner());
    case QAccessible::Value: return text_of(e) ? text_of(e)->text() : QString();
    default: return {};
    }
}

QRect ElementAccessible::rect() const {
    const Element* e = element();
    if (!e) return {};
    if (const InlinePart* p = part()) return on_screen(inline_part_bounds(*e, *p), window());
    return on_screen(e->bounds(), window());
}

QAccessible::Role ElementAccessible::role() const {
    const Element* e = element();
    if (const InlinePart* p = part()) return accessible_qt_role(p->role);
    return e ? accessible_qt_role(*e) : QAccessible::NoRole;
}

QAccessible::State ElementAccessible::state() const {
    const Element* e = element();
    if (!e) {
        QAccessible::State gone;
        // A default state would read as an ordinary enabled node, so a node that is gone has to be
        // marked.
        gone.invalid = true;
        return gone;
    }
    if (const InlinePart* p = part()) return inline_part_state(*e, *p, owner_.owner());
    return accessible_state_of(*e, owner_.owner());
}

QString ElementAccessible::link_target() const {
    if (const InlinePart* p = part()) return p->target;
    const Element* e = element();
    const Interactivity* inter = e ? e->interactivity_if_any() : nullptr;
    // An element with another role may carry a target too, but there it only serves as the
    // description and does not make the element a link.
    return inter && inter->role == AccessibleRole::Link ? inter->accessible.target : QString();
}

// The result is an untyped pointer and each base class sits at its own address inside the object,
// so every branch must cast to exactly the interface that was asked for.
void* ElementAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::HyperlinkInterface)
        return link_target().isEmpty() ? nullptr : static_cast<QAccessibleHyperlinkInterface*>(this);
    // A part offers its link and its actions and nothing else; going on would offer the
    // surrounding element's interfaces as the part's own.
    if (part()) return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    switch (type) {
    case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
    case QAccessible::TextInterface: return text_of(element()) ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    case QAccessible::EditableTextInterface:
        return text_of(element()) ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
    case QAccessible::TableInterface: return AccessibleRows::list_of(*this) ? static_cast<QAccessibleTableInterface*>(rows_.get()) : nullptr;
    default: return nullptr;
    }
}

// Actions

QStringList ElementAccessible::actionNames() const {
    const Element* e = element();
    // A disabled element lists no actions, and neither do the links inside it. doAction relies on
    // this list, so this also stops them from being carried out.
    if (!e || e->interactivity_if_any()->accessible.disabled) return {};
    if (part()) return {pressAction(), setFocusAction()};
    QStringList names;
    if (accessible_can_press(*e)) names << (is_checkable(*e) ? toggleAction() : pressAction());
    if (e->interactivity_if_any()->focus) names << setFocusAction();
    return names;
}

void ElementAccessible::doAction(const QString& action_name) {
    Element* e = element();
    // An action is carried out only if it is on offer right now, so a client acting on an older
    // list cannot press a button that has since been disabled.
    if (!e || !actionNames().contains(action_name)) return;
    Window& window = owner_.owner();
    if (const InlinePart* p = part()) {
        if (action_name == setFocusAction()) window.focus(p->focus);
        else press_inline_part(*e, *p, window);
        return;
    }
    // The focus action is listed only for an element with a focus handle, so the handle exists
    // here. Press and toggle differ in name only and take the same path.
    if (action_name == setFocusAction()) window.focus(*e->interactivity_if_any()->focus);
    else accessible_press(*e, window);
}

// Text

void ElementAccessible::selection(int selection_index, int* start_offset, int* end_offset) const {
    *start_offset = *end_offset = 0;
    const AccessibleText* t = text_of(element());
    // There is at most one selection, with index 0. For any other index, or with nothing selected,
    // both offsets stay 0.
    if (!t || selection_index != 0 || t->selection().empty()) return;
    *start_offset = t->selection().start;
    *end_offset = t->selection().end;
}

int ElementAccessible::selectionCount() const {
    const AccessibleText* t = text_of(element());
    return t && !t->selection().empty() ? 1 : 0;
}

// As only one selection can exist, adding one replaces the current one.
void ElementAccessible::addSelection(int start_offset, int end_offset) { setSelection(0, start_offset, end_offset); }

void ElementAccessible::removeSelection(int selection_index) {
    // An empty range at the caret drops the selection and leaves the caret where it was.
    if (AccessibleText* t = text_of(element()); t && selection_index == 0) t->select({t->caret(), t->caret()});
    owner_.owner().notify();
}

void ElementAccessible::setSelection(int selection_index, int start_offset, int end_offset) {
    // The offsets are put in order first, so (8, 3) selects {3, 8} in a long enough text and the
    // caret ends at 8, not at 3.
    if (AccessibleText* t = text_of(element()); t && selection_index == 0) t->select(clamped(*t, start_offset, end_offset));
    owner_.owner().notify();
}

int ElementAccessible::cursorPosition() const {
    const AccessibleText* t = text_of(element());
    return t ? t->caret() : 0;
}

void ElementAccessible::setCursorPosition(int position) {
    if (AccessibleText* t = text_of(element())) {
        const TextRange at = clamped(*t, position, position);
        t->select(at);
    }
    owner_.owner().notify();
}

QString ElementAccessible::text(int start_offset, int end_offset) const {
    const AccessibleText* t = text_of(element());
    if (!t) return {};
    // In "hello world" the offsets (6, -1) become {6, 11} and give "world".
    const TextRange r = clamped(*t, start_offset, end_offset);
    return t->text().mid(r.start, r.end - r.start);
}

int ElementAccessible::characterCount() const {
    const AccessibleText* t = text_of(element());
    return t ? static_cast<int>(t->text().size()) : 0;
}

// Every offset gets the rectangle of the whole element; positions of single characters are not
// worked out.
QRect ElementAccessible::characterRect(int) const { return rect(); }

// Reports an empty run at the offset, meaning that no formatting is known there.
QString ElementAccessible::attributes(int offset, int* start_offset, int* end_offset) const {
    *start_offset = *end_offset = offset;
    return {};
}

void ElementAccessible::deleteText(int start_offset, int end_offset) { replaceText(start_offset, end_offset, {}); }

void ElementAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

// deleteText and insertText both come through here, so the read-only check, the clamping and the
// notification hold for all three. In "hello", replacing (1, -1) with "i" gives "hi".
void ElementAccessible::replaceText(int start_offset, int end_offset, const QString& text) {
    AccessibleText* t = text_of(element());
    if (!t || t->read_only()) return;
    t->replace(clamped(*t, start_offset, end_offset), text);
    owner_.owner().notify();
}

// Link

QString ElementAccessible::anchor() const { return text(QAccessible::Name); }

QString ElementAccessible::anchorTarget() const { return link_target(); }

int ElementAccessible::startIndex() const {
    const InlinePart* p = part();
    return p ? p->begin : 0;
}

int ElementAccessible::endIndex() const {
    const InlinePart* p = part();
    // A link that is an element of its own spans its whole name: "Help" runs from 0 to 4. For a
    // part both ends are offsets in the surrounding text.
    return p ? p->end : static_cast<int>(anchor().size());
}

}  // namespace qui
