#include "qui/div.h"
#include "qui/frame_caches.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

const QSize kSize(200, 300);
const QPoint kMarker(5, 290);  // inside the last row, far from the changed one

AnyElement rows(const QString& changed) {
    auto list = div().size_full().flex_col().bg(white());
    for (int i = 0; i < 10; ++i)
        std::move(list).child(div().id("row" + std::to_string(i)).h(30).px(8).items_center().rounded(6)
                                  .bg(hsla(0.6f, 0.3f, i % 2 ? 0.95f : 0.9f, 1))
                                  .child(text(i == 2 ? changed : QString("Row %1").arg(i))));
    return into_element(std::move(list));
}

void paint_into(Window& window, QImage& target) {
    QPainter painter(&target);
    window.paint(painter);
}

// A frame in which one row changed repaints that row over the last frame's
// pixels and leaves the rest of an image painted before alone; an image the
// window has not painted before is painted whole.
TEST(Repaint, OnlyWhatChangedIsRepaintedOverTheLastFrame) {
    set_frame_caches_enabled(true);  // also under QUILLERY_NO_FRAME_CACHES
    for (const bool same_image : {true, false}) {
        SCOPED_TRACE(same_image ? "same image" : "another image");
        QString label = "A rather long label for the second row";
        TestWindow t(view_of([&label](Window&) { return rows(label); }), kSize);
        QImage kept(kSize, QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::transparent);
        paint_into(t.window(), kept);
        kept.setPixelColor(kMarker, Qt::magenta);

        label = "Short";
        t.window().notify();
        QImage other(kSize, QImage::Format_ARGB32_Premultiplied);
        other.fill(Qt::transparent);
        QImage& target = same_image ? kept : other;
        paint_into(t.window(), target);

        QImage expected = t.render();
        if (same_image) {
            EXPECT_EQ(target.pixelColor(kMarker), QColor(Qt::magenta)) << "an unchanged row was repainted";
            expected.setPixelColor(kMarker, Qt::magenta);
        }
        EXPECT_EQ(target, expected);
    }
}

// A turning element (inside a scaled one) is repainted with the area its
// turn covers, over the last frame's pixels, and its old place when it
// goes; the rest of the window is left alone, and every frame shows what a
// frame painted whole shows.
TEST(Repaint, TransformedElementsRepaintWhereTheyPaintAlone) {
    set_frame_caches_enabled(true);
    std::optional<double> angle = 0.0;
    const auto view = [&angle](Window&) {
        auto page = div().size_full().flex_col().bg(white()).p(20);
        if (angle) {
            auto spinner = div().size(24).bg(hsla(0.1f, 0.8f, 0.5f, 1)).rounded(4);
            spinner.style().transform.rotation = *angle;
            auto holder = div().size(40).items_center().justify_center().child(std::move(spinner));
            holder.style().transform.sx = holder.style().transform.sy = 1.5;
            std::move(page).child(std::move(holder));
        }
        return into_element(std::move(page));
    };
    TestWindow t(view_of(view), kSize);
    QImage kept(kSize, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    paint_into(t.window(), kept);
    kept.setPixelColor(kMarker, Qt::magenta);
    for (const std::optional<double> next : {std::optional<double>(30.0), std::optional<double>(75.0), std::optional<double>()}) {
        SCOPED_TRACE(next ? *next : -1.0);
        angle = next;
        t.window().notify();
        paint_into(t.window(), kept);
        EXPECT_EQ(kept.pixelColor(kMarker), QColor(Qt::magenta)) << "a place far from the element was repainted";
        QImage expected = t.render();
        expected.setPixelColor(kMarker, Qt::magenta);
        EXPECT_EQ(kept, expected);
    }
}

// Runs the event loop until `done` holds (the platform paces frames with a
// timer of its own), for five seconds at most.
bool run_until(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// What the platform window shows: its backing store's pixels.
QImage shown(Window& window) {
    QWindow* native = window.native_window();
    return native->screen()->grabWindow(native->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A real window repaints into its backing store only the region a frame
// damaged and shows the same pixels as a frame painted whole; a resized
// window is repainted whole.
TEST(Repaint, APlatformWindowRepaintsOnlyTheDamagedRegion) {
    set_frame_caches_enabled(true);
    qui::testing::ensure_app();
    QString label = "Second row";
    WindowOptions options;
    options.size = kSize;
    Window window(view_of([&label](Window&) { return rows(label); }), options);
    const auto painted = [&window] { return !window.is_dirty() && !window.last_repainted_region().isEmpty(); };
    ASSERT_TRUE(run_until(painted));
    EXPECT_EQ(window.last_repainted_region(), QRegion(QRect(QPoint(0, 0), kSize)));
    EXPECT_EQ(shown(window), window.render_image().convertToFormat(QImage::Format_RGB32));

    const std::pair<QString, QSize> steps[] = {{"Short", kSize}, {"Short again", QSize(240, 320)}};
    for (const auto& [next_label, size] : steps) {
        SCOPED_TRACE(next_label.toStdString());
        const QRect row = window.bounds_of("row2")->toAlignedRect();
        label = next_label;
        if (size != window.size().toSize()) window.resize(size);
        window.notify();
        ASSERT_TRUE(run_until(painted));
        if (size == kSize) {
            // The changed row, with the room its text's glyphs may reach into.
            EXPECT_TRUE(row.adjusted(-2, -10, 2, 10).contains(window.last_repainted_region().boundingRect()))
                << "repainted beyond the changed row";
        } else {
            EXPECT_EQ(window.last_repainted_region(), QRegion(QRect(QPoint(0, 0), size)));
        }
        EXPECT_EQ(shown(window), window.render_image().convertToFormat(QImage::Format_RGB32));
    }
}

}  // namespace
