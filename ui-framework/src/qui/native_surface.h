#pragma once

#include <QWindow>
#include <memory>

namespace qui {

class Window;
struct WindowOptions;

// The platform window behind a qui::Window: painted with QPainter on an
// OpenGL surface where one can be made, into a raster backing store otherwise.
class NativeSurface {
public:
    static std::unique_ptr<NativeSurface> create(Window& owner, const WindowOptions& options);
    virtual ~NativeSurface() = default;
    virtual QWindow* window() = 0;
    virtual void request_update() = 0;
    virtual bool uses_opengl() const = 0;
};

}  // namespace qui
