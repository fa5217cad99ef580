#pragma once

#include <QRectF>
#include <QRegion>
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
// descendants paint), so painting can skip what lies outside the damage.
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

private:
    struct Mark {
        QRectF rect;
        std::uint64_t digest = 0;
        bool operator==(const Mark&) const = default;
    };
    // One element's marks in the last frame and this one; kept from frame to
    // frame, so a frame like the last allocates nothing.
    struct Entry {
        std::optional<Mark> previous;
        Mark current;
        std::uint64_t frame = 0;
    };
    QRectF visit(Element& element, const QRectF& clip, std::uint64_t context, std::uint64_t previous_sibling);
    void note(const std::string& key, const Mark& mark);
    void damage(const QRectF& rect);

    std::unordered_map<std::string, Entry> marks_;
    std::uint64_t frame_ = 0;
    QRegion pending_;
    bool everything_ = true;
    bool transformed_ = false;
    std::uint64_t unknown_ = 0;
};

}  // namespace qui
