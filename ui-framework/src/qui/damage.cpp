/*
 * Finds what changed between two frames by comparing where elements paint and a digest of how they
 * paint. The walk in visit passes clip, transform and inherited state down the tree and returns
 * painted extents up it. Along the way note compares each mark with the stored one and damages the
 * old and new areas; record then drops marks not met in this frame and damages their areas too.
 * Pending damage adds up over several records until painted clears it.
 */
#include "qui/damage.h"

#include "qui/element.h"
#include "qui/fingerprint.h"
#include "qui/scroll_bar.h"

#include <cmath>

namespace qui {

namespace {

// How far outer shadows reach beyond the box.
double shadow_reach(const Style& s) {
    double reach = 0;
    for (const auto& sh : s.shadows) {
        if (sh.inset) continue;
        // Blur 10 and spread 2 give 15 + 1 + 2 = 18; an offset of (3, -4) then adds its larger
        // magnitude, 4, making 22 on all sides.
        const double margin = std::ceil(sh.blur * 1.5) + 1 + std::max(0.0, sh.spread);
        reach = std::max(reach, margin + std::max(std::abs(sh.offset_x), std::abs(sh.offset_y)));
    }
    return reach;
}

Fingerprint& add_rect(Fingerprint& f, const QRectF& r) { return f.add(r.x()).add(r.y()).add(r.width()).add(r.height()); }

bool clips(const Style& s) { return s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible; }

// The element's own transform as painting applies it: about its centre, then moved.
QTransform element_transform(const Transform& t, const QRectF& box) {
    const QPointF centre = box.center();
    QTransform m;
    // QTransform applies the last call first: the centre goes to the origin, then come scale,
    // rotation and the move back plus offset.
    m.translate(centre.x() + t.dx, centre.y() + t.dy);
    m.rotate(t.rotation);
    m.scale(t.sx, t.sy);
    m.translate(-centre.x(), -centre.y());
    return m;
}

Fingerprint& add_transform(Fingerprint& f, const Transform& t) {
    return f.add(t.dx).add(t.dy).add(t.sx).add(t.sy).add(t.rotation);
}

}  // namespace

void DamageTracker::record(const std::vector<Element*>& layers, const QRectF& window_rect) {
    ++frame_;
    noted_ = 0;
    std::uint64_t layer_index = 0;
    // The layer's number seeds the context, so a layer that changes its place in the order gets
    // new digests throughout.
    for (Element* layer : layers) visit(*layer, window_rect, QTransform(), Fingerprint().add(++layer_index).value(), 0);
    if (noted_ == marks_.size()) return;  // nothing is gone
    std::erase_if(marks_, [this](auto& item) {
        const Entry& entry = item.second;
        if (entry.frame == frame_) return false;
        if (entry.previous) damage(entry.previous->rect);  // gone since the last frame
        return true;
    });
}

void DamageTracker::damage(const QRectF& rect) {
    // Rounds outwards and adds a pixel on each side: a span from 10.4 to 20.2 becomes 9 to 22.
    if (!everything_) pending_ += rect.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void DamageTracker::painted() {
    pending_ = QRegion();
    everything_ = false;
}

void DamageTracker::note(const std::string& key, const Mark& mark) {
    // Elements sharing a global id are told apart by the order they come in.
    auto it = marks_.try_emplace(key).first;
    // A key already stamped with this frame is taken, so a second element with the same id gets
    // the suffix 1, a third 2.
    for (int copy = 1; it->second.frame == frame_; ++copy) it = marks_.try_emplace(key + '\x1f' + std::to_string(copy)).first;
    Entry& entry = it->second;
    entry.frame = frame_;
    ++noted_;
    if (entry.previous == mark) return;
    damage(mark.rect);
    if (entry.previous) damage(entry.previous->rect);
    entry.previous = mark;
}

QRectF DamageTracker::visit(Element& element, const QRectF& clip, const QTransform& to_window, std::uint64_t context,
                            std::uint64_t previous_sibling) {
    const Style& s = element.style();
    // An element with display none returns with this empty extent and its descendants unvisited,
    // so their old marks go stale and record damages them.
    element.paint_extent_ = QRectF();
    if (s.display == Display::None) return {};
    // The element and its descendants paint in its own coordinates: its
    // parent's, moved by its transform.
    const bool transformed = !s.transform.is_identity();
    const QTransform own_transform = transformed ? element_transform(s.transform, element.bounds()) : QTransform();
    const QTransform own_to_window = transformed ? own_transform * to_window : to_window;
    const QRectF own_clip = transformed ? own_transform.inverted().mapRect(clip) : clip;

    Fingerprint digest;
    // The previous sibling's id is included so that a change of order among overlapping siblings
    // counts as a change.
    digest.add(context).add(previous_sibling);
    add_rect(digest, element.bounds());
    add_rect(digest, element.geometry().clip);
    digest.add(s.background).add(s.border_color).add(s.opacity).add(s.overflow_x).add(s.overflow_y);
    digest.add(s.border_widths.top).add(s.border_widths.right).add(s.border_widths.bottom).add(s.border_widths.left);
    digest.add(s.radii.top_left).add(s.radii.top_right).add(s.radii.bottom_right).add(s.radii.bottom_left);
    if (transformed) add_transform(digest, s.transform);
    for (const auto& sh : s.shadows)
        digest.add(sh.color).add(sh.offset_x).add(sh.offset_y).add(sh.blur).add(sh.spread).add(sh.inset);
    const auto content = element.content_fingerprint();
    // Content the framework cannot see into counts as changed every frame.
    digest.add(content.value_or(++unknown_));

    QRectF own = element.painted_area();
    if (!content) own.adjust(-2, -2, 2, 2);
    const double reach = shadow_reach(s);
    own = own.adjusted(-reach, -reach, reach, reach).intersected(own_clip);
    note(element.global_id(), {own_to_window.mapRect(own), digest.value()});
    // A scroll bar fades and moves apart from what it lies over.
    if (const auto bar = scroll_bar_mark(element))
        note(element.global_id() + "\x1f" "bar", {own_to_window.mapRect(bar->area.intersected(own_clip)), bar->digest});

    QRectF extent = own;
    QRectF child_clip = own_clip;
    // Holds what descendants inherit: opacity, transform and clip shape alter how they paint
    // without touching their own style, so they must alter their digests.
    Fingerprint child_context;
    child_context.add(context).add(s.opacity);
    if (transformed) add_transform(child_context, s.transform);
    if (clips(s)) {
        const auto& w = s.border_widths;
        const QRectF inner = element.bounds().adjusted(w.left, w.top, -w.right, -w.bottom);
        child_clip = child_clip.intersected(inner);
        add_rect(child_context, inner);
        child_context.add(s.radii.top_left).add(s.radii.top_right).add(s.radii.bottom_right).add(s.radii.bottom_left);
    }
    std::uint64_t sibling = 0;
    for (auto& child : element.child_elements()) {
        // These two skips match Element::paint_children; if they differed, the marks would no
        // longer describe what is painted.
        if (child->deferred_priority()) continue;  // a layer of its own
        const auto& g = child->geometry();
        if (g.clip.isEmpty() && !g.bounds.isEmpty()) continue;  // not painted
        extent = extent.united(visit(*child, child_clip, own_to_window, child_context.value(), sibling));
        sibling = Fingerprint().add(std::string_view(child->global_id())).value();
    }
    // Stored in window coordinates for the test in paint_children, while the parent gets the
    // extent in its own coordinates.
    element.paint_extent_ = own_to_window.mapRect(extent);
    return transformed ? own_transform.mapRect(extent) : extent;
}

}  // namespace qui
