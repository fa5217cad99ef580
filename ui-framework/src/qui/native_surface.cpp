/*
 * Puts a platform window behind a qui::Window and carries traffic both ways. NativeSurface::create
 * picks an OpenGL or a raster window once and applies the options. Platform events go through
 * forward_event, shared by both kinds, which turns them into calls on the owner; what it does not
 * consume falls through to the Qt base class. Painting runs the other way: request_update asks Qt
 * for an update, and the surface then calls the owner to paint. Both surfaces hold the owner by
 * reference, so it must outlive them.
 */
#include "qui/native_surface.h"

#include "qui/accessibility.h"
#include "qui/app.h"
#include "qui/window.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QPainter>
#include <QWheelEvent>

namespace qui {

namespace {

// Tries a real context once per process and keeps the answer, so later changes to the environment
// variable have no effect. The platform name is only known once the QGuiApplication exists, so the
// first call must come after that.
bool opengl_available() {
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == "offscreen" || platform == "minimal" || qEnvironmentVariableIsSet("QUILLERY_RASTER")) return false;
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.create();
        // A context that can be created but not made current is of no use either, and the raster
        // window is taken.
        if (!context.create() || !context.makeCurrent(&surface)) return false;
        // A software renderer (llvmpipe under Xvfb or without a GPU driver)
        // paints a frame many times slower than the raster engine.
        const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        // Copies the name while the context is still current, since the string belongs to OpenGL.
        // Lower case makes the matches below ignore case; a missing name matches none of them and
        // counts as hardware.
        const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
        const bool software = name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software");
        context.doneCurrent();
        return !software;
    }();
    return available;
}

Modifiers modifiers_of(Qt::KeyboardModifiers m) {
    Modifiers out;
    out.control = m.testFlag(Qt::ControlModifier);
    out.alt = m.testFlag(Qt::AltModifier);
    out.shift = m.testFlag(Qt::ShiftModifier);
    out.platform = m.testFlag(Qt::MetaModifier);
    return out;
}

// Further buttons yield nothing; forward_event then consumes their events without telling the
// window.
std::optional<MouseButton> button_of(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    case Qt::BackButton: return MouseButton::Back;
    case Qt::ForwardButton: return MouseButton::Forward;
    default: return std::nullopt;
    }
}

// Turns platform events into the window's own events.
bool forward_event(Window& owner, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (auto b = button_of(e->button()))
            owner.dispatch_mouse_down({e->position(), *b, modifiers_of(e->modifiers()), 1},
                                      std::chrono::milliseconds(e->timestamp()));
        return true;
    }
    // The second press of a double click has arrived on its own just before;
    // the window counts clicks from the presses' times.
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (auto b = button_of(e->button())) owner.dispatch_mouse_up({e->position(), *b, modifiers_of(e->modifiers()), 1});
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only one button is reported, the left one before the right. A drag with another button
        // counts as a plain move.
        std::optional<MouseButton> pressed;
        if (e->buttons() & Qt::LeftButton) pressed = MouseButton::Left;
        else if (e->buttons() & Qt::RightButton) pressed = MouseButton::Right;
        owner.dispatch_mouse_move({e->position(), pressed, modifiers_of(e->modifiers())});
        return true;
    }
    case QEvent::Leave: owner.dispatch_mouse_exit(); return true;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        QPointF delta = e->pixelDelta();
        // Touchpads may give pixel distances, which are used as they are. Wheels give angles, 120
        // to a notch: -120 becomes -48 px, and a fine wheel's 60 becomes 24 px.
        if (delta.isNull()) delta = QPointF(e->angleDelta()) / 120.0 * 48.0;  // one notch scrolls 48 px
        owner.dispatch_scroll({e->position(), delta, modifiers_of(e->modifiers())});
        return true;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // Repeats are passed on with their flag, unlike releases below.
        KeyDownEvent down{Keystroke::from_event(*e), e->isAutoRepeat()};
        // AltGr arrives as Ctrl+Alt on Windows: without a binding, its text is typed.
        if (!owner.dispatch_key_down(down) && !down.keystroke.text.isEmpty()) owner.dispatch_text(down.keystroke.text);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        // A held key can send a release before each repeat; skipping those leaves the window one
        // release, when the key really goes up.
        if (!e->isAutoRepeat()) owner.dispatch_key_up(Keystroke::from_event(*e));
        return true;
    }
    case QEvent::InputMethod: owner.handle_input_method_event(*static_cast<QInputMethodEvent*>(event)); return true;
    case QEvent::InputMethodQuery: owner.handle_input_method_query(*static_cast<QInputMethodQueryEvent*>(event)); return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. A drag without
        // URLs is not accepted here.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (e->mimeData()->hasUrls()) {
            e->acceptProposedAction();
            owner.set_external_drag_over(true);
        }
        return true;
    }
    case QEvent::DragLeave: owner.set_external_drag_over(false); return true;
    case QEvent::Drop: {
        // Cleared first, and for every drop, because a drop ends the drag without a DragLeave.
        owner.set_external_drag_over(false);
        auto* e = static_cast<QDropEvent*>(event);
        QStringList paths;
        // Web addresses are left out. If no local file remains, nothing is dispatched and the drop
        // is not accepted.
        for (const auto& url : e->mimeData()->urls())
            if (url.isLocalFile()) paths << url.toLocalFile();
        if (!paths.isEmpty()) {
            owner.dispatch_file_drop(e->position(), paths);
            e->acceptProposedAction();
        }
        return true;
    }
    case QEvent::Close:
        // Without a should_close callback the window may close. A refusal must both ignore the
        // event and consume it, so that the window stays open.
        if (owner.should_close && !owner.should_close()) {
            event->ignore();
            return true;
        }
        if (owner.on_close) owner.on_close();
        // Not consumed, so that Qt goes on to close the window after on_close has run.
        return false;
    default: return false;
    }
}

// A raster window over a backing store of its own, which keeps its pixels
// from frame to frame: a frame repaints and flushes only what changed.
class RasterSurface final : public QWindow, public NativeSurface {
public:
    explicit RasterSurface(qui::Window& owner) : owner_(owner), store_(this) { setSurfaceType(QSurface::RasterSurface); }
    QWindow* window() override { return this; }
    void request_update() override { requestUpdate(); }
    bool uses_opengl() const override { return false; }
    // Qt declares accessibleRoot const, while accessible_root_of is given a non-const window;
    // hence the cast.
    QAccessibleInterface* accessibleRoot() const override { return accessible_root_of(const_cast<RasterSurface*>(this)); }

protected:
    void exposeEvent(QExposeEvent*) override {
        // What was exposed may have lost its pixels on screen, so the whole window is passed on,
        // not just the event's region.
        if (isExposed()) present(QRegion(QRect(QPoint(0, 0), size())));
    }
    void resizeEvent(QResizeEvent* e) override { owner_.handle_platform_resize(QSizeF(e->size())); }
    bool event(QEvent* e) override {
        // Caught before forward_event, as painting belongs to this surface. The empty region adds
        // nothing exposed, which leaves the owner its own changes to paint.
        if (e->type() == QEvent::UpdateRequest) {
            // A hidden window is painted when it is exposed again.
            if (isExposed()) present(QRegion());
            return true;
        }
        return forward_event(owner_, e) || QWindow::event(e);
    }

private:
    // The window may be exposed before it is told its size.
    void present(const QRegion& exposed) {
        // The store does not follow the window's size by itself and must match it before painting
        // starts.
        if (store_.size() != size()) store_.resize(size());
        owner_.paint_backing_store(store_, exposed);
    }

    qui::Window& owner_;
    // As a member it is destroyed before the QWindow base that it points to.
    QBackingStore store_;
};

// Leaves update requests and exposure to QOpenGLWindow, which makes the context current and calls
// paintGL. The owner gets a painter and no region here, unlike on the raster path.
class GlSurface final : public QOpenGLWindow, public NativeSurface {
public:
    explicit GlSurface(qui::Window& owner) : owner_(owner) {}
    QWindow* window() override { return this; }
    void request_update() override { update(); }
    bool uses_opengl() const override { return true; }
    QAccessibleInterface* accessibleRoot() const override { return accessible_root_of(const_cast<GlSurface*>(this)); }

protected:
    void paintGL() override {
        QPainter painter(this);
        owner_.paint(painter);
    }
    void resizeGL(int w, int h) override { owner_.handle_platform_resize(QSizeF(w, h)); }
    bool event(QEvent* e) override { return forward_event(owner_, e) || QOpenGLWindow::event(e); }

private:
    qui::Window& owner_;
};

}  // namespace

// The returned pointer owns the platform window too, since both are one object; nothing else may
// delete the QWindow. The window is set up here but not shown.
std::unique_ptr<NativeSurface> NativeSurface::create(Window& owner, const WindowOptions& options) {
    std::unique_ptr<NativeSurface> surface;
    if (opengl_available()) surface = std::make_unique<GlSurface>(owner);
    else surface = std::make_unique<RasterSurface>(owner);
    QWindow* w = surface->window();
    w->setTitle(options.title);
    w->resize(options.size);
    // A default QSize is invalid and sets no minimum; likewise, without a position the platform
    // places the window.
    if (options.minimum_size.isValid()) w->setMinimumSize(options.minimum_size);
    if (options.position) w->setPosition(*options.position);
    Qt::WindowFlags flags = w->flags();
    if (options.kind == WindowKind::Dialog) flags |= Qt::Dialog;
    if (options.frameless) flags |= Qt::FramelessWindowHint;
    // A banner never takes the keyboard and has no frame, whatever focusable and frameless say.
    if (!options.focusable || options.kind == WindowKind::Banner) flags |= Qt::WindowDoesNotAcceptFocus;
    if (options.kind == WindowKind::Banner) flags |= Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;
    w->setFlags(flags);
    return surface;
}

}  // namespace qui
