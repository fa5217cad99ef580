#pragma once

#include <QPainter>

namespace qui {

class Window;

// What elements paint with: the painter and the frame's pixel ratio.
class PaintContext {
public:
    PaintContext(QPainter& painter, Window& window, double device_pixel_ratio)
        : painter_(painter), window_(window), dpr_(device_pixel_ratio) {}
    QPainter& painter() { return painter_; }
    Window& window() { return window_; }
    double device_pixel_ratio() const { return dpr_; }

private:
    QPainter& painter_;
    Window& window_;
    double dpr_;
};

}  // namespace qui
