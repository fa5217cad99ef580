// Painting the page whole through OpenGL (a framebuffer object, as an OpenGL
// window's back buffer) against painting it into an image. OpenGL needs a
// platform that gives a context: run under a display (Xvfb) with
// QT_QPA_PLATFORM=xcb; the offscreen platform skips it.
#include "page.h"
#include "phase_totals.h"
#include "qui/testing.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace qui;
using namespace qui::bench;

namespace {

// Paints every frame whole into one of two devices in turn.
template <class Device>
void paint_frames(benchmark::State& state, Device (&devices)[2], const std::function<void()>& finish) {
    PageState page_state;
    testing::TestWindow window(testing::view_of([&page_state](Window&) { return page(page_state); }), kWindowSize);
    PhaseTotals totals;
    int next = 0;
    for (auto _ : state) {
        window.window().notify();
        window.window().draw();
        next = 1 - next;
        {
            QPainter painter(&devices[next]);
            window.window().paint(painter);
        }
        finish();
        totals.add(window.window());
    }
    totals.report(state);
}

void BM_PagePaintRaster(benchmark::State& state) {
    testing::ensure_app();
    QImage images[2] = {QImage(kWindowSize, QImage::Format_ARGB32_Premultiplied),
                        QImage(kWindowSize, QImage::Format_ARGB32_Premultiplied)};
    paint_frames(state, images, [] {});
}
BENCHMARK(BM_PagePaintRaster)->Unit(benchmark::kMillisecond);

void BM_PagePaintOpenGL(benchmark::State& state) {
    testing::ensure_app();
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        state.SkipWithError("no OpenGL context on this platform");
        return;
    }
    QOpenGLFramebufferObject target(kWindowSize, QOpenGLFramebufferObject::CombinedDepthStencil);
    target.bind();
    QOpenGLPaintDevice devices[2] = {QOpenGLPaintDevice(kWindowSize), QOpenGLPaintDevice(kWindowSize)};
    // Waiting for the GPU makes each frame's time its whole cost.
    paint_frames(state, devices, [&context] { context.functions()->glFinish(); });
    state.SetLabel(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
}
BENCHMARK(BM_PagePaintOpenGL)->Unit(benchmark::kMillisecond);

}  // namespace
