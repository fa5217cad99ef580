#include "qui/accessible_tree.h"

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

void AccessibleTree::rebuild() {
    frame_ = window_.frame_number();
    root_ = window_.root_element();
    nodes_.assign(1, Node{});
    by_key_.clear();
    if (Element* root = window_.root_element()) add(*root, 0);
}

void AccessibleTree::add(Element& element, int parent) {
    // What is not displayed cannot be read or used.
    if (element.style().display == Display::None) return;
    int below = parent;
    if (is_accessible_node(element) && by_key_.try_emplace(element.global_id(), size()).second) {
        below = size();
        nodes_.push_back(Node{&element, element.global_id(), parent, {}});
        nodes_[static_cast<std::size_t>(parent)].children.push_back(below);
    }
    for (auto& child : element.child_elements()) add(*child, below);
}

}  // namespace qui
