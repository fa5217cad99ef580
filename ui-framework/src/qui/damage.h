#pragma once

#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qui {

class Element;

// Where each element of a frame paints and a digest of how it paints, kept
// from one frame to the next to find the part of the window that changed.
// Recording also sets every element's paint extent (where it and its
// descendants paint, in window coordinates), so painting can skip what lies
// outside the damage. A transformed element's areas are mapped through its
// transform (and those of the elements around it) into the window.
class DamageTracker {
public:
    // Records a frame's layers in the order they are painted; the damage
    // since the last recorded frame is added to the pending region.
    void record(const std::vector<Element*>& layers, const QRectF& window_rect);
    // What changed since pending() was last taken; everything when unknown.
    const QRegion& pending() const { return pending_; }
    bool everything_pending() const { return everything_; }
    // The target was repainted: nothing is pending any more.
    void painted();
    // The next frame is repainted whole (the target lost its pixels).
    void invalidate() { everything_ = true; }
    // Something drawn over the elements changed there.
    void add(const QRectF& rect) { damage(rect); }

private:
    struct Mark {
        QRectF rect;
        std::uint64_t digest = 0;
        bool operator==(const Mark&) const = default;
    };
    // One element's mark in the last frame it was shown in; kept from frame
    // to frame, so a frame like the last allocates nothing.
    struct Entry {
        std::optional<Mark> previous;
        std::uint64_t frame = 0;
    };
    // Records the element and its descendants; `clip` is in the element's
    // parent's coordinates, which `to_window` maps into the window's. Returns
    // where they paint, in the parent's coordinates.
    QRectF visit(Element& element, const QRectF& clip, const QTransform& to_window, std::uint64_t context,
                 std::uint64_t previous_sibling);
    void note(const std::string& key, const Mark& mark);
    void damage(const QRectF& rect);

    std::unordered_map<std::string, Entry> marks_;
    std::uint64_t frame_ = 0;
    // The elements noted in this frame: all the marks, unless some are gone.
    std::size_t noted_ = 0;
    QRegion pending_;
    bool everything_ = true;
    std::uint64_t unknown_ = 0;
};

}  // namespace qui
