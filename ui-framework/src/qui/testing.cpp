/*
 * Drives a hidden window the way a user would, for tests. Input helpers that take an id turn it
 * into a point through the last laid-out frame, then dispatch an event to the window. Drawing
 * before an event gives it a current layout to hit, and drawing after it lets the result be
 * queried at once. Everything relies on the one Qt application that ensure_app provides.
 */
#include "qui/testing.h"

#include "qui/app.h"

#include <QFontDatabase>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace qui::testing {

QGuiApplication& ensure_app() {
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *existing;
    // The platform is picked when QGuiApplication is constructed, so this must come first; a value
    // already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps references to argc and argv for the application's whole life, hence the statics.
    static int argc = 1;
    static char name[] = "qui-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

QString font_family_from(const QString& font_file) {
    static std::map<QString, QString> loaded;
    auto [it, inserted] = loaded.try_emplace(font_file);
    if (inserted) {
        ensure_app();
        // A file that fails to load yields no families, so value(0) gives an empty string, which
        // is cached like a success.
        it->second = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(font_file)).value(0);
    }
    return it->second;
}

TestWindow::TestWindow(AnyView root, QSize size) {
    ensure_app();
    WindowOptions options;
    options.size = size;
    options.show = false;
    window_ = std::make_unique<Window>(std::move(root), options);
    draw();
}

void TestWindow::draw() {
    // Stops after four frames, so content that keeps itself dirty cannot hang a test; a window
    // without a root element is drawn even when not dirty.
    for (int i = 0; i < 4 && (window_->is_dirty() || !window_->root_element()); ++i) window_->draw();
}

QImage TestWindow::render(double dpr) {
    draw();
    return window_->render_image(dpr);
}

bool TestWindow::save_png(const QString& path, double dpr) { return render(dpr).save(path, "PNG"); }

Element* TestWindow::find(const std::string& id) {
    draw();
    return window_->find_element(id);
}

std::optional<QRectF> TestWindow::bounds(const std::string& id) {
    draw();
    return window_->bounds_of(id);
}

QPointF TestWindow::centre_of(const std::string& id) {
    auto b = bounds(id);
    if (!b) throw std::runtime_error("no element with id " + id);
    // The visible part: an element partly scrolled out is clicked where it shows.
    const Element* e = window_->find_element(id);
    // A clip from y 60 to 100 gives y 80; an empty clip falls back to the centre of the full
    // bounds.
    return e->geometry().clip.isEmpty() ? b->center() : e->geometry().clip.center();
}

void TestWindow::click(const std::string& id, MouseButton button) { click_at(centre_of(id), button); }

void TestWindow::click_at(QPointF point, MouseButton button) {
    // Moving first lets hover changes settle before the press; the point stays fixed even if they
    // shift the layout.
    move_to(point);
    mouse_down_at(point, button);
    mouse_up_at(point, button);
}

void TestWindow::mouse_down_at(QPointF point, MouseButton button) {
    draw();
    window_->dispatch_mouse_down({point, button, {}, 1});
    draw();
}

void TestWindow::mouse_up_at(QPointF point, MouseButton button) {
    draw();
    window_->dispatch_mouse_up({point, button, {}, 1});
    draw();
}

void TestWindow::move_to(QPointF point) {
    draw();
    window_->dispatch_mouse_move({point, std::nullopt, {}});
    draw();
}

void TestWindow::hover(const std::string& id) { move_to(centre_of(id)); }

void TestWindow::mouse_exit() {
    window_->dispatch_mouse_exit();
    draw();
}

void TestWindow::press(const std::string& keystroke) {
    draw();
    auto parsed = Keystroke::parse(keystroke);
    if (!parsed) throw std::runtime_error(parsed.error());
    Keystroke k = *parsed;
    // Only single-character keys without control, alt or platform carry text: "a" types "a", and
    // with shift "A".
    if (k.key.size() == 1 && !k.modifiers.control && !k.modifiers.alt && !k.modifiers.platform)
        k.text = k.modifiers.shift ? QString::fromStdString(k.key).toUpper() : QString::fromStdString(k.key);
    else if (k.key == "space" && !k.modifiers.control && !k.modifiers.alt)
        k.text = " ";
    // Text follows only when no handler took the key, so a bound key does not also type.
    if (!window_->dispatch_key_down({k, false}) && !k.text.isEmpty()) window_->dispatch_text(k.text);
    draw();
}

void TestWindow::type(const QString& text) {
    draw();
    window_->dispatch_text(text);
    draw();
}

void TestWindow::scroll(const std::string& id, QPointF delta) {
    const QPointF at = centre_of(id);
    window_->dispatch_scroll({at, delta, {}});
    draw();
}

void TestWindow::advance_clock(std::chrono::milliseconds by) {
    App::get().clock().advance(by);
    // draw() skips a window that is not dirty, so a frame is requested after the clock moves.
    window_->notify();
    draw();
}

}  // namespace qui::testing
