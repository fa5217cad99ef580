#pragma once

#include <QRectF>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qui {

class Element;
class Window;
struct InlinePart;

// Whether a screen reader sees the element as a node of its own: it has a
// role or a name. Plain layout boxes are left out.
bool is_accessible_node(const Element& element);
// A node that is text to be read (static text or a label), not a control.
bool is_static_text(const Element& element);

// The nodes a screen reader walks in a window's last frame. Each node hangs
// under its nearest ancestor that is a node too, so the children of left-out
// boxes are lifted to the box's place. The inline parts of a text (its links)
// are nodes of their own below the text's. Node 0 is the window itself.
class AccessibleTree {
public:
    struct Node {
        Element* element = nullptr;  // none for the window
        std::string key;             // the element's global id, stable across frames
        int parent = -1;
        std::vector<int> children;
        int part = -1;  // the index of the element's inline part the node stands for
    };

    explicit AccessibleTree(const Window& window) : window_(window) { rebuild(); }

    // Follows the window to its current frame; true when the nodes were rebuilt.
    bool refresh();
    const Node& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(nodes_.size()); }
    // The node of an element key in the current frame, or -1.
    int find(const std::string& key) const;
    // The inline part a node stands for, or none.
    const InlinePart* part_of(int index) const;
    // Where a node is on screen, in window coordinates.
    QRectF visible_rect(int index) const;

private:
    void rebuild();
    void add(Element& element, int parent);
    void add_parts(Element& element, int parent);

    const Window& window_;
    std::uint64_t frame_ = 0;
    const Element* root_ = nullptr;
    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> by_key_;
};

}  // namespace qui
