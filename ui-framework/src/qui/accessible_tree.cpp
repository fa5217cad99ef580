/*
 * Keeps a flat list of the nodes a screen reader can see and rebuilds it whole when the window has
 * a new frame number or another root. The rebuild walks the elements depth first, passing down the
 * index of the nearest ancestor that became a node, and adds an element's inline parts before its
 * children. Nodes refer to each other by index, so an index holds only until the next rebuild,
 * while a key can be looked up again.
 */
#include "qui/accessible_tree.h"

#include "qui/inline_part.h"
#include "qui/window.h"

namespace qui {

bool is_accessible_node(const Element& element) {
    const auto* inter = element.interactivity_if_any();
    return inter && (inter->role != AccessibleRole::None || !inter->accessible_name.isEmpty());
}

bool is_static_text(const Element& element) {
    const auto* inter = element.interactivity_if_any();
    return inter && (inter->role == AccessibleRole::StaticText || inter->role == AccessibleRole::Label);
}

bool AccessibleTree::refresh() {
    if (window_.frame_number() == frame_ && window_.root_element() == root_) return false;
    rebuild();
    return true;
}

int AccessibleTree::find(const std::string& key) const {
    const auto it = by_key_.find(key);
    return it == by_key_.end() ? -1 : it->second;
}

const InlinePart* AccessibleTree::part_of(int index) const {
    const Node& n = node(index);
    if (n.part < 0 || !n.element) return nullptr;
    const auto& parts = inline_parts_of(*n.element);
    return static_cast<std::size_t>(n.part) < parts.size() ? &parts[static_cast<std::size_t>(n.part)] : nullptr;
}

QRectF AccessibleTree::visible_rect(int index) const {
    const Node& n = node(index);
    if (!n.element) return {};
    if (const InlinePart* part = part_of(index)) return inline_part_visible_rect(*n.element, *part);
    return n.element->geometry().clip;
}

void AccessibleTree::rebuild() {
    frame_ = window_.frame_number();
    root_ = window_.root_element();
    // The window's node has no key and stays out of by_key_, so find() never returns 0.
    nodes_.assign(1, Node{});
    by_key_.clear();
    if (Element* root = window_.root_element()) add(*root, 0);
}

void AccessibleTree::add(Element& element, int parent) {
    // What is not displayed cannot be read or used.
    if (element.style().display == Display::None) return;
    int below = parent;
    // The first element with an id wins: a later duplicate gets no node, and its children go to
    // `parent`. size() is read before the push, so it is the index the new node will have.
    if (is_accessible_node(element) && by_key_.try_emplace(element.global_id(), size()).second) {
        below = size();
        nodes_.push_back(Node{&element, element.global_id(), parent, {}});
        // Looked up by index after the push, which may have moved the nodes.
        nodes_[static_cast<std::size_t>(parent)].children.push_back(below);
    }
    add_parts(element, below);
    for (auto& child : element.child_elements()) add(*child, below);
}

void AccessibleTree::add_parts(Element& element, int parent) {
    const auto& parts = inline_parts_of(element);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Ids do not hold a unit separator: the key is no element's.
        std::string key = element.global_id() + "\x1fpart" + std::to_string(i);
        if (!by_key_.try_emplace(key, size()).second) continue;
        nodes_[static_cast<std::size_t>(parent)].children.push_back(size());
        nodes_.push_back(Node{&element, std::move(key), parent, {}, static_cast<int>(i)});
    }
}

}  // namespace qui
