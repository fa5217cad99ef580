#include "qui/div.h"
#include "qui/frame_caches.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <QPainter>
#include <gtest/gtest.h>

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

}  // namespace
