/*
 * Works out the role, name, description and state that Qt is told about an element or an inline
 * part. Role and state come from the element's interactivity, plus the window's focus and press
 * and the element's geometry. Names and descriptions go through a chain of fallbacks that can end
 * in rendering the tooltip for its words. Nothing is cached here, so each query sees the element
 * as it is at that moment and pays for the work again.
 */
#include "qui/accessible_traits.h"

#include "qui/accessible_actions.h"
#include "qui/accessible_tree.h"
#include "qui/inline_part.h"
#include "qui/text.h"
#include "qui/window.h"

namespace qui {

namespace {

QAccessible::Role to_qt(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::None: return QAccessible::Grouping;
    case AccessibleRole::Button: return QAccessible::Button;
    // Told as a plain button; accessible_state_of shows that it is on by setting the pressed
    // state.
    case AccessibleRole::ToggleButton: return QAccessible::Button;
    case AccessibleRole::StaticText: return QAccessible::StaticText;
    case AccessibleRole::Label: return QAccessible::StaticText;
    case AccessibleRole::TextInput: return QAccessible::EditableText;
    case AccessibleRole::List: return QAccessible::List;
    case AccessibleRole::ListItem: return QAccessible::ListItem;
    case AccessibleRole::Image: return QAccessible::Graphic;
    case AccessibleRole::Group: return QAccessible::Grouping;
    case AccessibleRole::Dialog: return QAccessible::Dialog;
    case AccessibleRole::Menu: return QAccessible::PopupMenu;
    case AccessibleRole::MenuBar: return QAccessible::MenuBar;
    case AccessibleRole::MenuItem: return QAccessible::MenuItem;
    case AccessibleRole::CheckBox: return QAccessible::CheckBox;
    case AccessibleRole::Switch: return QAccessible::CheckBox;
    case AccessibleRole::RadioButton: return QAccessible::RadioButton;
    case AccessibleRole::PageTab: return QAccessible::PageTab;
    case AccessibleRole::PageTabList: return QAccessible::PageTabList;
    case AccessibleRole::Alert: return QAccessible::AlertMessage;
    case AccessibleRole::Notification: return QAccessible::Notification;
    case AccessibleRole::Link: return QAccessible::Link;
    }
    // The switch has no default, so a compiler can warn about a role that was added but not
    // mapped. Only a value outside the enumeration gets here.
    return QAccessible::NoRole;
}

void append_words(QString& out, const QString& words) {
    // Line breaks and runs of spaces shrink to single spaces, and a blank text adds no separator:
    // " Save " followed by "the\nfile" gives "Save the file".
    const QString trimmed = words.simplified();
    if (trimmed.isEmpty()) return;
    if (!out.isEmpty()) out += u' ';
    out += trimmed;
}

// The texts below an element, leaving out those of inner nodes other than text.
void collect_label(const Element& element, QString& out) {
    for (const auto& child : element.child_elements()) {
        // A node that is told on its own, such as a button inside a row, is skipped with
        // everything below it, or its words would be read twice. Static text is a node as well but
        // still counts towards the label.
        if (child->style().display == Display::None || (is_accessible_node(*child) && !is_static_text(*child))) continue;
        if (const auto* text = dynamic_cast<const Text*>(child.get())) append_words(out, text->content());
        collect_label(*child, out);
    }
}

// Unlike collect_label, this starts with the element itself and leaves out neither inner nodes nor
// elements that are not displayed.
void collect_all_texts(const Element& element, QString& out) {
    if (const auto* text = dynamic_cast<const Text*>(&element)) append_words(out, text->content());
    for (const auto& child : element.child_elements()) collect_all_texts(*child, out);
}

QString tooltip_text(const Element& element, Window& window) {
    const auto* inter = element.interactivity_if_any();
    if (!inter || !inter->tooltip) return {};
    const AnyView view = inter->tooltip(window);
    if (!view) return {};
    // The tooltip is rendered only to read its words and is not shown by this, so asking for a
    // name or description can run the view's rendering code.
    const AnyElement shown = view->render(window);
    QString out;
    if (shown) collect_all_texts(*shown, out);
    return out;
}

QString visible_label(const Element& element) {
    QString out;
    // collect_label looks only at what is below the element, so a text's own words have to be
    // added first.
    if (const auto* text = dynamic_cast<const Text*>(&element)) append_words(out, text->content());
    collect_label(element, out);
    return out;
}

}  // namespace

QAccessible::Role accessible_qt_role(const Element& element) {
    const auto* inter = element.interactivity_if_any();
    // An element without interactivity counts as having no role and is told as a grouping.
    return to_qt(inter ? inter->role : AccessibleRole::None);
}

QAccessible::Role accessible_qt_role(AccessibleRole role) { return to_qt(role); }

QString accessible_name_of(const Element& element, Window& window) {
    const auto* inter = element.interactivity_if_any();
    if (inter && !inter->accessible_name.isEmpty()) return inter->accessible_name;
    // An entry's text is its value, not its name.
    if (inter && inter->accessible.text) return tooltip_text(element, window);
    if (QString label = visible_label(element); !label.isEmpty()) return label;
    return tooltip_text(element, window);
}

QString accessible_description_of(const Element& element, Window& window) {
    const auto* inter = element.interactivity_if_any();
    if (!inter) return {};
    if (!inter->accessible.description.isEmpty()) return inter->accessible.description;
    QString more = inter->accessible.target.isEmpty() ? tooltip_text(element, window) : inter->accessible.target;
    // An icon button with no words of its own takes its name from the tooltip; without this test
    // the same words would be read again as its description.
    return more == accessible_name_of(element, window) ? QString() : more;
}

QAccessible::State accessible_state_of(const Element& element, const Window& window) {
    QAccessible::State s;
    const auto* inter = element.interactivity_if_any();
    if (!inter) return s;
    const AccessibleProps& props = inter->accessible;
    s.disabled = props.disabled;
    // A control the keyboard stops at is focusable without a handle of its own.
    if (const Element* stop = focus_stop_told_by(element)) {
        // The stop may be a different element from this one: the focus is then looked up on the
        // stop but told as this element's state.
        s.focusable = true;
        s.focused = window.is_focused_element(*stop);
    }
    // Whether the value is set and what it is are told apart: unset gives neither state, false
    // gives checkable alone, true gives both. Selection and expansion follow the same pattern.
    s.checkable = props.checked.has_value();
    s.checked = props.checked.value_or(false);
    s.selectable = props.selected.has_value();
    s.selected = props.selected.value_or(false);
    s.expandable = props.expanded.has_value();
    s.expanded = props.expanded.value_or(false);
    // Needs the expandable test, or every element that cannot expand would be told as collapsed.
    s.collapsed = s.expandable && !s.expanded;
    s.hasPopup = props.has_popup;
    // A toggle button that is on counts as pressed even when nobody is holding it down, because
    // its role is that of a plain button.
    s.pressed = window.is_pressed(element.global_id()) || (inter->role == AccessibleRole::ToggleButton && s.checked);
    s.modal = inter->role == AccessibleRole::Dialog;
    // Scrolled out of its container: still there, but not on screen.
    s.offscreen = element.geometry().clip.isEmpty() && !element.bounds().isEmpty();
    // An element without editable text keeps all of these states clear, so it is neither editable
    // nor read-only.
    if (const auto& text = props.text) {
        s.readOnly = text->read_only();
        s.editable = !s.readOnly;
        s.multiLine = text->multi_line();
        s.passwordEdit = text->masked();
        // Masked text is not offered as selectable, whether or not it can be edited.
        s.selectableText = !s.passwordEdit;
    }
    return s;
}

QAccessible::State inline_part_state(const Element& text, const InlinePart& part, const Window& window) {
    QAccessible::State s;
    // The part's own focus handle decides whether it is focused; the state of the surrounding
    // element is not consulted.
    s.focusable = true;
    s.focused = part.focus.is_focused(window);
    s.offscreen = inline_part_visible_rect(text, part).isEmpty();
    return s;
}

}  // namespace qui
