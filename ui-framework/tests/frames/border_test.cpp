// Borders on some sides only paint nothing on the others, wherever the box
// falls between pixels and whatever its corners.
#include "qui/div.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

TEST(Borders, SidesWithoutWidthStayUnpainted) {
    struct Case {
        const char* name;
        Edges<double> widths;
        double radius;
        QPoint painted, bare;  // a pixel on a bordered side, one on a side without a border
    };
    // The box spans x 10.5 .. 110.5 and y 10.5 .. 70.5.
    const Case cases[] = {
        {"top only", {4, 0, 0, 0}, 0, {60, 12}, {10, 40}},
        {"top only, right edge", {4, 0, 0, 0}, 0, {60, 12}, {110, 40}},
        {"right only", {0, 2, 0, 0}, 0, {109, 40}, {60, 10}},
        {"right only, bottom edge", {0, 2, 0, 0}, 0, {109, 40}, {60, 70}},
        {"top only, rounded", {4, 0, 0, 0}, 8, {60, 12}, {10, 40}},
        {"right only, rounded", {0, 2, 0, 0}, 8, {109, 40}, {60, 10}},
        {"all sides", {1, 1, 1, 1}, 0, {60, 10}, {60, 40}},
    };
    for (const Case& c : cases) {
        TestWindow t(view_of([&](Window&) {
            return into_element(div().size_full().bg(rgb(0xffffff)).child(
                div().absolute().top(10.5).left(10.5).w(100).h(60).rounded(c.radius).style_with([&](Style& s) {
                    s.border_widths = c.widths;
                    s.border_color = rgb(0xff8000);
                })));
        }), QSize(140, 100));
        const QImage frame = t.render();
        EXPECT_NE(frame.pixelColor(c.painted), QColor(255, 255, 255)) << c.name;
        EXPECT_EQ(frame.pixelColor(c.bare), QColor(255, 255, 255)) << c.name;
    }
}

}  // namespace
