/*
 * Compares the accessible tree of a drawn frame with a snapshot of the frame before and sends Qt
 * accessibility events for the differences. frame_drawn takes the new snapshot node by node, has
 * compare report on nodes found in both frames, and announces arriving alerts and the focus
 * itself. Nodes are matched by key, not by index. The old snapshot has to stay whole until the
 * loop is over; only then does the new one replace it.
 */
#include "qui/accessible_announcer.h"

#include "qui/accessibility.h"
#include "qui/accessible_traits.h"
#include "qui/accessible_window.h"
#include "qui/inline_part.h"
#include "qui/window.h"

#include <bit>

namespace qui {

namespace {

// State is a set of bit-fields without operators of its own. Its size equals one quint64, so two
// states can be compared with a single xor.
static_assert(sizeof(QAccessible::State) == sizeof(quint64));

quint64 bits_of(const QAccessible::State& state) { return std::bit_cast<quint64>(state); }
QAccessible::State from_bits(quint64 bits) { return std::bit_cast<QAccessible::State>(bits); }

void announce(QAccessibleInterface* iface, QAccessible::Event type) {
    QAccessibleEvent event(iface, type);
    send_accessible_event(event);
}

// Only the changed middle of the text is reported as removed and inserted.
void announce_text_change(QAccessibleInterface* iface, const QString& before, const QString& now) {
    // From "cat" to "cart" the common head is 2 and the common tail 1, so the event says that at
    // offset 2 nothing was removed and "r" was inserted.
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
    qsizetype tail = 0;
    // The tail may not reach back into the head, or the middle would get a negative length. From
    // "aa" to "aaa" the head is 2 and the tail 0, which leaves one "a" inserted at 2.
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    QAccessibleTextUpdateEvent event(iface, static_cast<int>(head), before.mid(head, before.size() - head - tail),
                                     now.mid(head, now.size() - head - tail));
    send_accessible_event(event);
}

bool is_announced_on_arrival(const Element& element) {
    const auto role = element.interactivity_if_any()->role;
    return role == AccessibleRole::Alert || role == AccessibleRole::Notification;
}

}  // namespace

void AccessibleAnnouncer::frame_drawn(const WindowAccessible& window) {
    const AccessibleTree& tree = window.tree();
    Window& owner = window.owner();
    std::unordered_map<std::string, Seen> seen;
    std::string focused;
    for (int i = 1; i < tree.size(); ++i) {
        const auto& node = tree.node(i);
        const InlinePart* part = tree.part_of(i);
        Seen now = part ? Seen{part->name, {}, {}, inline_part_state(*node.element, *part, owner), 0}
                        : Seen{accessible_name_of(*node.element, owner), accessible_description_of(*node.element, owner),
                               {}, accessible_state_of(*node.element, owner), 0};
        // A part's element is the text that holds it, so that element's text and caret must not be
        // recorded as the part's.
        if (const auto& text = node.element->interactivity_if_any()->accessible.text; text && !part) {
            now.text = text->text();
            now.caret = text->caret();
        }
        if (now.state.focused) focused = node.key;
        const auto it = seen_.find(node.key);
        if (it != seen_.end()) compare(window, i, it->second, now);
        // A toast that replaces another in the same place is new all the same, and so is
        // one a window opens with (the access banner is a window of its own).
        if (!part && is_announced_on_arrival(*node.element) && (it == seen_.end() || it->second.name != now.name)) {
            // A renamed alert gets these two events on top of the NameChanged that compare has
            // just sent.
            announce(window.node_interface(i), QAccessible::ObjectShow);
            announce(window.node_interface(i), QAccessible::Alert);
        }
        seen.emplace(node.key, std::move(now));
    }
    // The first frame only records where the focus is. Losing the focus sends nothing but is
    // remembered as empty, so a return to the same node is announced again.
    if (primed_ && focused != focused_ && !focused.empty())
        announce(window.node_interface(tree.find(focused)), QAccessible::Focus);
    seen_ = std::move(seen);
    focused_ = std::move(focused);
    primed_ = true;
}

void AccessibleAnnouncer::compare(const WindowAccessible& window, int node, const Seen& before, const Seen& now) {
    QAccessibleInterface* iface = window.node_interface(node);
    if (before.name != now.name) announce(iface, QAccessible::NameChanged);
    if (before.description != now.description) announce(iface, QAccessible::DescriptionChanged);
    QAccessible::State focus_only;
    focus_only.focused = true;
    // A focus change is told by the focus event itself.
    const quint64 changed = (bits_of(before.state) ^ bits_of(now.state)) & ~bits_of(focus_only);
    if (changed != 0) {
        // The event carries which states flipped, not their new values: checking a box and
        // unchecking it both send just the checked bit.
        QAccessibleStateChangeEvent event(iface, from_bits(changed));
        send_accessible_event(event);
    }
    // The bridge tells a row's selection by selection events, not by its state.
    if (before.state.selected != now.state.selected)
        announce(iface, now.state.selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    if (before.text != now.text) announce_text_change(iface, before.text, now.text);
    if (before.caret != now.caret) {
        QAccessibleTextCursorEvent event(iface, now.caret);
        send_accessible_event(event);
    }
}

}  // namespace qui
