#pragma once

#include "qui/frame_caches.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

struct YGNode;

namespace qui {

// The flexbox nodes of a window kept across frames under their elements'
// global ids. A node whose style, children and content are as in the last
// frame stays clean, so flexbox skips it and keeps its measured size; nodes
// no frame asked for are freed by sweep().
class LayoutCache {
public:
    enum class Kind { Container, Leaf };

    LayoutCache() = default;
    LayoutCache(const LayoutCache&) = delete;
    LayoutCache& operator=(const LayoutCache&) = delete;
    ~LayoutCache();

    // Starts a layout pass and returns its number.
    std::uint64_t begin_pass();
    struct Node {
        YGNode* node;
        // The node's flexbox style differs from `style` (or it is new).
        bool restyle;
    };
    // The node for `global_id` in this pass; a second element with the same
    // global id in one pass gets a node of its own. `content` is the
    // fingerprint of what a leaf measures (unset: unknown, measured again),
    // `style` that of the flexbox style the node is given.
    Node node_for(const std::string& global_id, Kind kind, std::optional<std::uint64_t> content, std::uint64_t style);
    // Frees the nodes not used since pass `since`.
    void sweep(std::uint64_t since);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        YGNode* node = nullptr;
        Kind kind = Kind::Container;
        std::uint64_t pass = 0;
        std::optional<std::uint64_t> content;
        std::uint64_t style = 0;
    };
    void clear();

    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t pass_ = 0;
    // The nodes the current pass has taken so far.
    std::size_t used_in_pass_ = 0;
};

}  // namespace qui
