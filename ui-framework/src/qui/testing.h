#pragma once

#include "qui/window.h"

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>

namespace qui::testing {

// A view rendered by a function, for tests and small tools.
class FnView : public View {
public:
    explicit FnView(std::function<AnyElement(Window&)> render) : render_(std::move(render)) {}
    AnyElement render(Window& window) override { return render_(window); }

private:
    std::function<AnyElement(Window&)> render_;
};

inline std::shared_ptr<FnView> view_of(std::function<AnyElement(Window&)> render) {
    return std::make_shared<FnView>(std::move(render));
}

// The process's Qt application, made on first use (tests run it offscreen).
QGuiApplication& ensure_app();

// Registers a font file with the application (once per file) and gives its
// family, so pictures kept for review do not depend on the machine's fonts.
QString font_family_from(const QString& font_file);

// A hidden window for tests: draws frames on demand and simulates input by
// element id.
class TestWindow {
public:
    explicit TestWindow(AnyView root, QSize size = {800, 600});

    Window& window() { return *window_; }
    // Draws until no frame is pending (hover and animation changes settle).
    void draw();
    QImage render(double device_pixel_ratio = 1.0);
    bool save_png(const QString& path, double device_pixel_ratio = 1.0);

    Element* find(const std::string& id);
    std::optional<QRectF> bounds(const std::string& id);
    QPointF centre_of(const std::string& id);

    void click(const std::string& id, MouseButton button = MouseButton::Left);
    void click_at(QPointF point, MouseButton button = MouseButton::Left);
    void mouse_down_at(QPointF point, MouseButton button = MouseButton::Left);
    void mouse_up_at(QPointF point, MouseButton button = MouseButton::Left);
    void move_to(QPointF point);
    void hover(const std::string& id);
    void mouse_exit();
    // "ctrl-s", "enter", "a": a key press, typing its text when nothing handles it.
    void press(const std::string& keystroke);
    void type(const QString& text);
    void scroll(const std::string& id, QPointF delta);
    // Switches the frame clock to manual time and moves it on.
    void advance_clock(std::chrono::milliseconds by);

private:
    std::unique_ptr<Window> window_;
};

}  // namespace qui::testing
