#pragma once

#include <cstdint>
#include <memory>

namespace qui {

class Window;

// Identifies one focusable place. Copies name the same place; an element
// makes itself the target with track_focus(handle).
class FocusHandle {
public:
    FocusHandle();
    std::uint64_t id() const { return *id_; }
    bool is_focused(const Window& window) const;
    // True when the focused element is this one or lies inside it.
    bool contains_focused(const Window& window) const;
    void focus(Window& window) const;
    bool operator==(const FocusHandle& other) const { return id() == other.id(); }

private:
    std::shared_ptr<const std::uint64_t> id_;
};

}  // namespace qui
