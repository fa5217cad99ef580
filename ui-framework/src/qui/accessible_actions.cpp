#include "qui/accessible_actions.h"

#include "qui/accessible_tree.h"
#include "qui/focus_order.h"
#include "qui/window.h"

#include <unordered_set>

namespace qui {

namespace {

template <class E>
bool listens_to_left(const std::vector<Listener<E>>& listeners) {
    for (const auto& l : listeners)
        if (l.phase == DispatchPhase::Bubble && (!l.button || *l.button == MouseButton::Left)) return true;
    return false;
}

bool handles_press(const Element& element) {
    const auto* inter = element.interactivity_if_any();
    return inter && (!inter->click.empty() || listens_to_left(inter->mouse_down));
}

Element* handler_inside(Element& element) {
    for (auto& child : element.child_elements()) {
        if (child->style().display == Display::None || is_accessible_node(*child)) continue;
        if (handles_press(*child)) return child.get();
        if (Element* found = handler_inside(*child)) return found;
    }
    return nullptr;
}

// The element whose handlers a press of the node runs. Text is read, not
// pressed: a click on a paragraph acts on the link under the pointer, which
// a press in its middle would only hit by chance.
Element* press_target(Element& element) {
    if (is_static_text(element)) return nullptr;
    if (handles_press(element)) return &element;
    if (Element* inside = handler_inside(element)) return inside;
    for (Element* e = element.parent(); e && !is_accessible_node(*e); e = e->parent())
        if (handles_press(*e)) return e;
    return nullptr;
}

// Whether a click at the middle of the element's visible part would reach it.
bool reachable(const Element& target, const Window& window) {
    const QRectF visible = target.geometry().clip;
    return !visible.isEmpty() && click_reaches(target, visible.center(), window);
}

template <class E>
void run_left(std::vector<Listener<E>> listeners, const E& event, Window& window) {
    for (auto& l : listeners)
        if (l.phase == DispatchPhase::Bubble && (!l.button || *l.button == MouseButton::Left)) l.fn(event, window);
}

// Shown with the pointing hand, and a press reaches code.
bool looks_pressable(const Element& element) {
    return element.style().cursor == Cursor::Pointer && !element.geometry().clip.isEmpty() && handles_press(element);
}

// Walks the shown elements: the targets the nodes' presses reach, and every
// element that handles a press.
void collect_presses(Element& element, std::unordered_set<const Element*>& offered, std::vector<Element*>& pressables) {
    if (element.style().display == Display::None) return;
    if (is_accessible_node(element))
        if (const Element* target = press_target(element)) offered.insert(target);
    if (looks_pressable(element)) pressables.push_back(&element);
    for (auto& child : element.child_elements()) collect_presses(*child, offered, pressables);
}

}  // namespace

bool click_reaches(const Element& target, QPointF at, const Window& window) {
    const auto& boxes = window.hitboxes();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (!it->clip.contains(at)) continue;
        for (const Element* e = it->element; e; e = e->parent())
            if (e == &target) return true;
        return false;
    }
    return false;
}

std::vector<Element*> pressables_without_node(const Window& window) {
    std::unordered_set<const Element*> offered;
    std::vector<Element*> pressables;
    if (Element* root = window.root_element()) collect_presses(*root, offered, pressables);
    std::erase_if(pressables, [&](const Element* e) { return is_accessible_node(*e) || offered.contains(e); });
    return pressables;
}

const Element* focus_stop_told_by(const Element& node) {
    const Interactivity* inter = node.interactivity_if_any();
    if (inter && (inter->focus || is_focus_stop(node))) return &node;
    const Element* target = press_target(const_cast<Element&>(node));
    return target && target != &node && !is_accessible_node(*target) && is_focus_stop(*target) ? target : nullptr;
}

bool accessible_can_press(const Element& element) { return press_target(const_cast<Element&>(element)) != nullptr; }

void accessible_press(Element& element, Window& window) {
    Element* target = press_target(element);
    if (!target || !reachable(*target, window)) return;
    const QPointF at = target->geometry().clip.center();
    const ClickEvent click{MouseDownEvent{at, MouseButton::Left, {}, 1}, MouseUpEvent{at, MouseButton::Left, {}, 1}};
    // Copies: the handlers may replace the frame the element belongs to.
    const Interactivity& inter = *target->interactivity_if_any();
    if (!inter.click.empty()) {
        for (auto& fn : std::vector(inter.click)) fn(click, window);
        return window.notify();
    }
    const auto releases = inter.mouse_up;
    run_left(inter.mouse_down, click.down, window);
    run_left(releases, click.up, window);
    window.notify();
}

}  // namespace qui
