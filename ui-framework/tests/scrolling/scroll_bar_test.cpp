// The overlay scroll bars every scroll container draws: the thumb sized and
// placed from the viewport and the content's whole length, shown while
// scrolling, while hovered and always when the desktop asks, dragged,
// paged by a press on the track, painted crisp in the installed colours,
// repainted alone when it fades, and taking no room from the content.
#include "qui/app.h"
#include "qui/desktop_settings.h"
#include "qui/div.h"
#include "qui/frame_caches.h"
#include "qui/layout.h"
#include "qui/scroll_bar.h"
#include "qui/scroll_bar_style.h"
#include "qui/testing.h"
#include "qui/uniform_list.h"

#include <QPainter>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qui;
using namespace std::chrono_literals;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// A 200x100 container at (20, 20) whose content the case sizes.
struct Box {
    bool vertical = true, horizontal = false;
    QSizeF content{200, 400};
    double radius = 0;
    bool in_card = false;  // the radius rounds a card that clips around it instead
    QPointF left_top{20, 20};
    Hsla page = white();
};

AnyElement box_view(const Box& box, const ScrollHandle& scroll, int* clicks) {
    auto container = div().id("box").w(200).h(100).flex().flex_col().track_scroll(scroll);
    if (box.vertical) std::move(container).overflow_y_scroll();
    else std::move(container).overflow_y_hidden();
    if (box.horizontal) std::move(container).overflow_x_scroll();
    if (box.radius > 0 && !box.in_card) std::move(container).rounded(box.radius);
    // Content that scrolls only down fills the width it is given.
    auto content = div().id("content").h(box.content.height()).flex_shrink_0();
    if (box.horizontal) std::move(content).w(box.content.width());
    else std::move(content).w_full();
    if (clicks) std::move(content).on_click([clicks](const ClickEvent&, Window&) { ++*clicks; });
    auto card = div().absolute().left(box.left_top.x()).top(box.left_top.y()).flex();
    if (box.in_card) std::move(card).rounded(box.radius).overflow_hidden();
    return into_element(div().size_full().bg(box.page).child(std::move(card).child(std::move(container).child(std::move(content)))));
}

struct BoxWindow {
    explicit BoxWindow(Box b = {}) : box(b), t(view_of([this](Window&) { return box_view(box, scroll, &clicks); }), {300, 200}) {}
    Element& element() { return *t.find("box"); }
    ScrollState& state() { return *scroll.state(); }
    std::optional<ScrollBarGeometry> bar(ScrollAxis axis = ScrollAxis::Vertical) {
        return scroll_bar_geometry(element(), state(), axis);
    }
    void drag(QPointF from, QPointF to) {
        t.move_to(from);
        t.mouse_down_at(from);
        t.move_to((from + to) / 2);
        t.move_to(to);
        t.mouse_up_at(to);
    }
    Box box;
    ScrollHandle scroll;
    int clicks = 0;
    TestWindow t;
};

void expect_rect(const QRectF& got, const QRectF& want, const char* what) {
    EXPECT_NEAR(got.left(), want.left(), 0.01) << what;
    EXPECT_NEAR(got.top(), want.top(), 0.01) << what;
    EXPECT_NEAR(got.width(), want.width(), 0.01) << what;
    EXPECT_NEAR(got.height(), want.height(), 0.01) << what;
}

class ScrollBars : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::set_permanent_scroll_bars(false);
        install_scroll_bar_style({});
        App::get().clock().advance(0ms);  // manual time
    }
    void TearDown() override { qui::testing::set_permanent_scroll_bars(std::nullopt); }
};

// The box's inner edge is at x 220 and y 120; the thumb keeps 3 px from it
// and is 6 px thick at rest; the track is the 12 px strip along the edge,
// 3 px short of each end (more in a rounded corner, and short of the other
// bar's strip).
TEST_F(ScrollBars, TheThumbIsSizedAndPlacedFromTheViewportAndTheWholeContent) {
    struct Case {
        const char* name;
        Box box;
        QPointF offset;
        std::optional<QRectF> vertical_track, vertical_thumb, horizontal_thumb;
    };
    const double corner = 20 - std::sqrt(2 * 20 * 3 - 9) + 1;  // where the thumb clears a 20 px corner
    const std::vector<Case> cases = {
        {"content that fits", {.content = {200, 100}}, {}, std::nullopt, std::nullopt, std::nullopt},
        {"long content: the shortest thumb", {.content = {200, 400}}, {}, QRectF(208, 23, 12, 94), QRectF(211, 23, 6, 32), std::nullopt},
        {"twice the viewport, half way", {.content = {200, 200}}, {0, 50}, QRectF(208, 23, 12, 94), QRectF(211, 46.5, 6, 47), std::nullopt},
        {"twice the viewport, at the end", {.content = {200, 200}}, {0, 100}, QRectF(208, 23, 12, 94), QRectF(211, 70, 6, 47), std::nullopt},
        {"rounded card", {.content = {200, 200}, .radius = 20}, {},
         QRectF(208, 20 + corner, 12, 100 - 2 * corner), QRectF(211, 20 + corner, 6, (100 - 2 * corner) / 2), std::nullopt},
        {"inside a rounded card that clips", {.content = {200, 200}, .radius = 20, .in_card = true}, {},
         QRectF(208, 20 + corner, 12, 100 - 2 * corner), QRectF(211, 20 + corner, 6, (100 - 2 * corner) / 2), std::nullopt},
        {"sideways", {.vertical = false, .horizontal = true, .content = {400, 100}}, {200, 0}, std::nullopt, std::nullopt,
         QRectF(23 + 97, 111, 97, 6)},
        {"both ways", {.horizontal = true, .content = {400, 200}}, {}, QRectF(208, 23, 12, 85), QRectF(211, 23, 6, 42.5),
         QRectF(23, 111, 92.5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWindow w(c.box);
        w.scroll.set_offset(c.offset);
        w.t.window().notify();
        w.t.draw();
        const auto vertical = w.bar(ScrollAxis::Vertical);
        const auto horizontal = w.bar(ScrollAxis::Horizontal);
        ASSERT_EQ(vertical.has_value(), c.vertical_thumb.has_value());
        ASSERT_EQ(horizontal.has_value(), c.horizontal_thumb.has_value());
        if (vertical) {
            expect_rect(vertical->track, *c.vertical_track, "track");
            expect_rect(vertical->thumb, *c.vertical_thumb, "vertical thumb");
        }
        if (horizontal) expect_rect(horizontal->thumb, *c.horizontal_thumb, "horizontal thumb");
        // An overlay: the content keeps the whole width it is given, as when nothing scrolls.
        EXPECT_EQ(w.t.bounds("content")->size(), c.box.content);
    }
}

double thumb_opacity(BoxWindow& w) {
    w.t.draw();
    return w.state().bar.opacity;
}

// Hovering shows the bar while the pointer stays; a wheel turn shows it for
// a second; either way it then fades out over a fifth of a second. Under
// permanent bars it shows with neither.
TEST_F(ScrollBars, ShownWhileHoveredOrScrolledThenFadingAndAlwaysWhenPermanent) {
    struct Case {
        const char* name;
        std::function<void(BoxWindow&)> show, stop;  // no stop: it shows for a moment
    };
    const std::vector<Case> cases = {
        {"hovered", [](BoxWindow& w) { w.t.hover("box"); }, [](BoxWindow& w) { w.t.move_to({280, 190}); }},
        {"pointer leaves the window", [](BoxWindow& w) { w.t.hover("box"); }, [](BoxWindow& w) { w.t.mouse_exit(); }},
        {"wheel", [](BoxWindow& w) { w.t.scroll("box", {0, -30}); }, nullptr},
        {"wheel at the end", [](BoxWindow& w) { w.t.scroll("box", {0, 30}); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWindow w;
        EXPECT_EQ(thumb_opacity(w), 0);
        c.show(w);
        EXPECT_EQ(thumb_opacity(w), 1);
        if (c.stop) {
            w.t.advance_clock(5s);
            EXPECT_EQ(thumb_opacity(w), 1);
            c.stop(w);
        }
        w.t.advance_clock(999ms);
        EXPECT_EQ(thumb_opacity(w), 1);
        w.t.advance_clock(101ms);
        EXPECT_NEAR(thumb_opacity(w), 0.5, 0.01);
        EXPECT_TRUE(w.t.window().animation_requested());
        w.t.advance_clock(100ms);
        EXPECT_EQ(thumb_opacity(w), 0);
    }
    qui::testing::set_permanent_scroll_bars(true);
    BoxWindow permanent;
    permanent.t.advance_clock(5s);
    EXPECT_EQ(thumb_opacity(permanent), 1);
    BoxWindow fits(Box{.content = {200, 100}});
    EXPECT_EQ(thumb_opacity(fits), 0);
}

// The thumb follows the pointer to any place and stops at the ends (kept at
// the end while content grows, until something else scrolls); a press
// on the track moves 90 % of the viewport towards it; neither reaches the
// content beneath, and the pointer over the track is a control's.
TEST_F(ScrollBars, TheThumbDragsAndTheTrackPagesWithoutReachingTheContent) {
    BoxWindow w(Box{.content = {200, 1000}});
    w.t.hover("box");
    const auto bar = *w.bar();
    const QPointF grip = bar.thumb.center();
    w.drag(grip, grip + QPointF(0, (bar.track.height() - bar.thumb.height()) / 2));
    EXPECT_NEAR(w.state().offset.y(), 450, 0.01);
    w.drag(w.bar()->thumb.center(), QPointF(100, 500));  // past the end and off the box
    EXPECT_EQ(w.state().offset.y(), 900);
    // Left at the end, it follows the end of content that grows; a wheel turn lets it go.
    w.box.content.setHeight(1100);
    w.t.window().notify();
    w.t.draw();
    EXPECT_EQ(w.state().offset.y(), 1000);
    w.t.scroll("box", {0, 30});
    w.box.content.setHeight(1200);
    w.t.window().notify();
    w.t.draw();
    EXPECT_EQ(w.state().offset.y(), 970);
    w.drag(w.bar()->thumb.center(), QPointF(grip.x(), -50));
    EXPECT_EQ(w.state().offset.y(), 0);

    const QPointF below(grip.x(), bar.track.bottom() - 4);
    w.t.click_at(below);
    EXPECT_NEAR(w.state().offset.y(), 90, 0.01);
    w.t.click_at(below);
    EXPECT_NEAR(w.state().offset.y(), 180, 0.01);
    w.t.click_at(QPointF(grip.x(), bar.track.top() + 1));
    EXPECT_NEAR(w.state().offset.y(), 90, 0.01);
    EXPECT_EQ(w.clicks, 0);

    QWindow* native = w.t.window().native_window();
    ASSERT_TRUE(native);
    w.t.move_to(below);
    EXPECT_EQ(native->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.state().bar.hovered, ScrollAxis::Vertical);
    EXPECT_EQ(w.bar()->thumb.width(), 9) << "wider under the pointer";
    w.t.hover("box");
    EXPECT_EQ(native->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.bar()->thumb.width(), 6);
    w.t.click("box");
    EXPECT_EQ(w.clicks, 1) << "the content still takes presses away from the bar";
}

// A list that builds only the rows in view sizes its thumb from all its
// rows, and a drag to the end shows the last of them.
TEST_F(ScrollBars, AVirtualListsThumbFollowsItsWholeLength) {
    for (const std::size_t count : {60u, 10'000u}) {
        SCOPED_TRACE(count);
        ScrollHandle scroll;
        TestWindow t(view_of([count, &scroll](Window&) {
                         return into_element(
                             div().size_full().child(uniform_list("list", count, [](std::size_t begin, std::size_t end, Window&) {
                                                         std::vector<AnyElement> rows;
                                                         for (std::size_t i = begin; i < end; ++i)
                                                             rows.push_back(into_element(
                                                                 div().id("row" + std::to_string(i)).h(20).w_full()));
                                                         return rows;
                                                     })
                                                         .track_scroll(scroll)
                                                         .w(200)
                                                         .h(400)));
                     }),
                     {300, 500});
        t.hover("list");
        const auto bar = *scroll_bar_geometry(*t.find("list"), *scroll.state(), ScrollAxis::Vertical);
        const double whole = 20.0 * static_cast<double>(count);
        EXPECT_NEAR(bar.thumb.height(), std::max(32.0, bar.track.height() * 400 / whole), 0.01);
        t.move_to(bar.thumb.center());
        t.mouse_down_at(bar.thumb.center());
        t.move_to({bar.thumb.center().x(), 1000});
        t.mouse_up_at({bar.thumb.center().x(), 1000});
        const std::string last = "row" + std::to_string(count - 1);
        ASSERT_TRUE(t.find(last));
        EXPECT_DOUBLE_EQ(t.bounds(last)->bottom(), 400);
        EXPECT_EQ(scroll.offset().y(), whole - 400);
    }
}

// The thumb is painted in the installed colours where the bar shows and
// nowhere else, its sides on whole device pixels at 1x and 2x though the
// box sits between pixels.
TEST_F(ScrollBars, PaintedCrispInTheInstalledColours) {
    struct Case {
        const char* name;
        Hsla page;
        ScrollBarStyle style;
    };
    const ScrollBarStyle dark{white().with_alpha(0.28f), white().with_alpha(0.42f), white().with_alpha(0.55f),
                              white().with_alpha(0.06f)};
    for (const Case& c : {Case{"light", white(), {}}, Case{"dark", rgb(0x151618), dark}}) {
        install_scroll_bar_style(c.style);
        for (const double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpr));
            BoxWindow w(Box{.left_top = {20.3, 20}, .page = c.page});
            const QImage hidden = w.t.render(dpr);
            w.t.hover("box");
            const auto bar = *w.bar();
            const QImage shown = w.t.render(dpr);
            const QPoint centre = (bar.thumb.center() * dpr).toPoint();
            const QColor page = hidden.pixelColor(centre);
            const QColor thumb = shown.pixelColor(centre);
            EXPECT_NE(page, thumb);
            // The thumb darkens a light page and lightens a dark one.
            EXPECT_EQ(thumb.lightnessF() < page.lightnessF(), c.style.thumb.l < 0.5f);
            for (int x = static_cast<int>((bar.track.left() - 2) * dpr); x < static_cast<int>((bar.track.right() + 2) * dpr); ++x) {
                const QColor pixel = shown.pixelColor(x, centre.y());
                EXPECT_TRUE(pixel == page || pixel == thumb) << "a blurred side at x " << x;
            }
            w.t.move_to({280, 190});
            w.t.advance_clock(2s);
            EXPECT_EQ(w.t.render(dpr), hidden);
        }
    }
    install_scroll_bar_style({});
}

// A frame in which only the bar fades repaints only its strip over the
// last frame's pixels.
TEST_F(ScrollBars, AFadeRepaintsOnlyTheBarsStrip) {
    set_frame_caches_enabled(true);
    BoxWindow w;
    QImage kept(300, 200, QImage::Format_ARGB32_Premultiplied);
    w.t.scroll("box", {0, -30});
    const auto paint = [&] {
        QPainter painter(&kept);
        w.t.window().paint(painter);
    };
    paint();
    w.t.advance_clock(1100ms);
    paint();
    const QRect repainted = w.t.window().last_repainted_region().boundingRect();
    EXPECT_TRUE(w.bar()->track.adjusted(-2, -2, 2, 2).contains(repainted)) << repainted.x() << "," << repainted.y() << " "
                                                                         << repainted.width() << "x" << repainted.height();
    EXPECT_EQ(kept, w.t.render());
}

}  // namespace
