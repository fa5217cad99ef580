#pragma once

#include <QPainter>
#include <QRegion>
#include <optional>

namespace qui {

class Window;

// What elements paint with: the painter, the frame's pixel ratio and, when
// only part of the window is repainted, that part.
class PaintContext {
public:
    PaintContext(QPainter& painter, Window& window, double device_pixel_ratio, std::optional<QRegion> damage = std::nullopt)
        : painter_(painter), window_(window), dpr_(device_pixel_ratio), damage_(std::move(damage)) {}
    // Whether something painting within `area` must be painted.
    bool needs(const QRectF& area) const { return !damage_ || damage_->intersects(area.toAlignedRect()); }
    QPainter& painter() { return painter_; }
    const QPainter& painter() const { return painter_; }
    Window& window() { return window_; }
    double device_pixel_ratio() const { return dpr_; }
    // The part of the window repainted; unset when all of it is.
    const std::optional<QRegion>& damage() const { return damage_; }

    // Painting inside a clip with rounded corners: pixels on its curve are
    // painted in part, so no child hides what lies beneath it there.
    void enter_rounded_clip() { ++rounded_clips_; }
    void leave_rounded_clip() { --rounded_clips_; }
    bool inside_rounded_clip() const { return rounded_clips_ > 0; }

private:
    QPainter& painter_;
    Window& window_;
    double dpr_;
    std::optional<QRegion> damage_;
    int rounded_clips_ = 0;
};

}  // namespace qui
