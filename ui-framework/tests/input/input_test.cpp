/*
 * Builds small element trees in a window, feeds them pointer, focus, drop and notify input, and
 * compares what the handlers recorded with what should have happened. Most tests follow one path:
 * a view lambda returns the tree, a TestWindow holds it, an input call finds an element by id or
 * position, and a handler writes to a local captured by reference. Those locals are declared
 * before the window so that they outlive the handlers. Expectations run in sequence on the same
 * window, so each step starts from the pointer, focus and style state the previous one left.
 */
#include "qui/app.h"
#include "qui/accessibility.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWindow>
#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// The two divs are nested, so one click on the inner one concerns both handlers. The order in
// `seen` shows the direction of travel: innermost first, then its ancestor.
TEST(Input, ClickBubblesFromInnermostAndStops) {
    std::vector<std::string> seen;
    bool stop = false;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().id("outer").p(20).on_click([&](const ClickEvent&, Window&) { seen.push_back("outer"); })
                                .child(div().id("inner").w(50).h(50).on_click([&](const ClickEvent&, Window& w) {
                                    seen.push_back("inner");
                                    // `stop` is read at click time through the reference, so the
                                    // same view serves both halves: first the click reaches
                                    // "outer", then, with the flag set, it ends here.
                                    if (stop) w.stop_propagation();
                                })));
    }));
    t.click("inner");
    EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer"}));
    seen.clear();
    stop = true;
    t.click("inner");
    EXPECT_EQ(seen, (std::vector<std::string>{"inner"}));
}

TEST(Input, ClickNeedsPressAndReleaseOnTheSameElement) {
    int clicks = 0;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().flex_row().child(div().id("a").w(50).h(50).on_click([&](const ClickEvent&, Window&) { ++clicks; }))
                                .child(div().id("b").w(50).h(50)));
    }));
    // The press lands on "a" and the release on its neighbour. Only "a" counts clicks, so zero
    // means that a press alone is not enough to fire its handler.
    t.mouse_down_at(t.centre_of("a"));
    t.mouse_up_at(t.centre_of("b"));
    EXPECT_EQ(clicks, 0);
}

TEST(Input, ClickCountGrowsForQuickPressesInPlace) {
    std::vector<int> counts;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().id("a").w(50).h(50).on_click([&](const ClickEvent& e, Window&) { counts.push_back(e.click_count()); }));
    }));
    t.click("a");
    t.click("a");
    // Both clicks hit the centre of the same element with nothing between them, so the second
    // reports 2 as part of one series instead of starting again at 1.
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

TEST(Input, HoverAndActiveStylesAndHoverEvents) {
    std::vector<bool> hover_events;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().flex_row()
                                .child(div().id("btn").w(50).h(50).bg(rgb(0x0000ff))
                                           .hover([](StyleSetter& s) { s.bg(rgb(0x00ff00)); })
                                           .active([](StyleSetter& s) { s.mt(2); })
                                           .on_hover([&](bool h, Window&) { hover_events.push_back(h); }))
                                .child(div().id("other").w(50).h(50)));
    }));
    // Looks the element up on every call, because each render of the view builds new divs and a
    // kept pointer could refer to an old tree.
    auto bg = [&] { return t.find("btn")->style().background; };
    EXPECT_EQ(bg(), rgb(0x0000ff));
    t.hover("btn");
    EXPECT_EQ(bg(), rgb(0x00ff00));
    t.mouse_down_at(t.centre_of("btn"));
    // The active style adds a top margin of 2, so the held button moves from 0 to 2 and returns to
    // 0 on release. The pointer at its centre stays inside it throughout.
    EXPECT_DOUBLE_EQ(t.bounds("btn")->top(), 2);
    t.mouse_up_at(t.centre_of("btn"));
    EXPECT_DOUBLE_EQ(t.bounds("btn")->top(), 0);
    t.hover("other");
    EXPECT_EQ(bg(), rgb(0x0000ff));
    // One entry for entering and one for leaving: the press and release in between happen while
    // the pointer is already inside and add no hover event.
    EXPECT_EQ(hover_events, (std::vector<bool>{true, false}));
}

TEST(Input, GroupHoverStylesDescendants) {
    TestWindow t(view_of([&](Window&) {
        return into_element(div().id("row").group("row").w(200).h(40).flex_row()
                                .child(div().id("badge").w(10).h(10).group_hover("row", [](StyleSetter& s) { s.opacity(0.5); })));
    }));
    EXPECT_DOUBLE_EQ(t.find("badge")->style().opacity, 1);
    // The point (150, 20) is inside the 200 by 40 row but far from the 10 by 10 badge, so the
    // badge can only have changed through its group's hover.
    t.move_to(QPointF(150, 20));
    EXPECT_DOUBLE_EQ(t.find("badge")->style().opacity, 0.5);
}

TEST(Input, OutsidePressIsSeenAndStillReachesItsTarget) {
    int outside = 0, target = 0;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().flex_row()
                                .child(div().id("panel").w(50).h(50).on_mouse_down_out([&](const MouseDownEvent&, Window&) { ++outside; }))
                                .child(div().id("target").w(50).h(50).on_mouse_down(MouseButton::Left,
                                                                                    [&](const MouseDownEvent&, Window&) { ++target; })));
    }));
    // A press inside the panel must not count as outside. The next click, on the neighbour, raises
    // both counters, which shows that the outside listener observes the press without consuming
    // it.
    t.click("panel");
    EXPECT_EQ(outside, 0);
    t.click("target");
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(target, 1);
}

TEST(Input, DragAndDropTypedPayloadAndFiles) {
    std::string dropped;
    QStringList files;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().flex_row()
                                .child(div().id("source").w(50).h(50).on_drag(std::string("message-7"),
                                                                              [](Window&) { return into_element(div().w(10).h(10)); }))
                                .child(div().id("sink").w(50).h(50)
                                           .on_drop<std::string>([&](const std::string& s, Window&) { dropped = s; })
                                           .on_drop<ExternalPaths>([&](const ExternalPaths& p, Window&) { files = p.paths; })));
    }));
    t.mouse_down_at(t.centre_of("source"));
    // The move between press and release is what turns the press into a drag. The dragging state
    // is checked before the release, since the release delivers the payload.
    t.move_to(t.centre_of("sink"));
    EXPECT_TRUE(t.window().is_dragging());
    t.mouse_up_at(t.centre_of("sink"));
    EXPECT_EQ(dropped, "message-7");
    // Files skip the press and move steps and are dropped at a position directly. The sink has one
    // handler per payload type: the string went to the first, and these paths arrive at the second
    // as ExternalPaths.
    t.window().dispatch_file_drop(t.centre_of("sink"), {"/tmp/a.pdf"});
    EXPECT_EQ(files, QStringList{"/tmp/a.pdf"});
}

TEST(Input, FocusEventsAndTabOrder) {
    FocusHandle first, second;
    std::vector<std::string> events;
    TestWindow t(view_of([&](Window&) {
        return into_element(div()
                                .child(div().id("f1").h(10).track_focus(first).tab_index(0).on_focus([&](Window&) { events.push_back("focus1"); })
                                           .on_blur([&](Window&) { events.push_back("blur1"); }))
                                .child(div().id("f2").h(10).track_focus(second).tab_index(1)
                                           .focused([](StyleSetter& s) { s.bg(rgb(0xff0000)); })));
    }));
    // Nothing has been focused yet, so the first step goes to tab index 0 and the second to index
    // 1. Each is followed by a draw, so the tree read afterwards reflects the new focus, including
    // the focused background.
    t.window().focus_next();
    t.draw();
    EXPECT_TRUE(first.is_focused(t.window()));
    t.window().focus_next();
    t.draw();
    EXPECT_TRUE(second.is_focused(t.window()));
    EXPECT_EQ(t.find("f2")->style().background, rgb(0xff0000));
    // Compared before the wrap below, which focuses the first element again, so a single focus and
    // blur pair is expected.
    EXPECT_EQ(events, (std::vector<std::string>{"focus1", "blur1"}));
    t.window().focus_next();  // wraps around
    EXPECT_TRUE(first.is_focused(t.window()));
}

// A minimal view whose text, found by the id "value", shows the number. `value` is a plain int, so
// assigning it signals nothing; whoever changes it has to call notify() for the window to redraw.
struct Counter : View {
    int value = 0;
    AnyElement render(Window&) override { return into_element(text(QString::number(value)).id("value")); }
};

TEST(Entities, NotifyRedrawsTheWindowAndWeakHandlesExpire) {
    auto counter = make_entity<Counter>();
    TestWindow t(counter.shared());
    // The window has to start clean, otherwise the dirty flag seen after notify() would prove
    // nothing.
    EXPECT_FALSE(t.window().is_dirty());
    counter->value = 3;
    int observed = 0;
    auto sub = counter->observe([&] { ++observed; });
    counter->notify();
    EXPECT_TRUE(t.window().is_dirty());
    EXPECT_EQ(observed, 1);
    t.draw();
    EXPECT_EQ(dynamic_cast<Text*>(t.find("value"))->content(), "3");
    // Assigning an empty Subscription drops the one held until now and ends the observation, so
    // the next notify() leaves `observed` at 1.
    sub = Subscription();
    counter->notify();
    EXPECT_EQ(observed, 1);

    WeakEntity<Counter> weak = counter.downgrade();
    EXPECT_TRUE(weak.update([](Counter& c) { c.value++; }));
    auto gone = make_entity<Counter>();
    WeakEntity<Counter> weak_gone = gone.downgrade();
    // `gone` held the only strong handle, so replacing it destroys the entity. The weak handle
    // does not keep it alive: update() then returns false without running the callback.
    gone = Entity<Counter>();
    EXPECT_FALSE(weak_gone.update([](Counter&) {}));
}

TEST(Entities, EventEmitterReachesSubscribersUntilDropped) {
    EventEmitter<int> emitter;
    int total = 0;
    {
        // The subscription lives only as long as this block. The 2 sent inside is added; the 5
        // sent after the closing brace finds no subscriber, so the total stays 2.
        auto sub = emitter.subscribe([&](const int& v) { total += v; });
        emitter.emit_event(2);
    }
    emitter.emit_event(5);
    EXPECT_EQ(total, 2);
}

TEST(Accessibility, ElementsWithRolesAreChildrenOfTheWindow) {
    TestWindow t(view_of([](Window&) {
        return into_element(div()
                                .child(div().id("sync").role(AccessibleRole::Button).child(text("Sync now")))
                                .child(div().id("search").role(AccessibleRole::TextInput).accessible_name("Search"))
                                .child(text("not exposed")));
    }));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(t.window().native_window());
    ASSERT_NE(window, nullptr);
    // Three children are drawn but only the two with a role are exposed. The button has no
    // explicit name and takes it from the text inside it, while the input uses the name it was
    // given.
    ASSERT_EQ(window->childCount(), 2);
    EXPECT_EQ(window->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(window->child(0)->text(QAccessible::Name), "Sync now");
    EXPECT_EQ(window->child(1)->role(), QAccessible::EditableText);
    EXPECT_EQ(window->child(1)->text(QAccessible::Name), "Search");
}

TEST(Windows, AShownWindowPaintsItsViewThroughThePlatform) {
    // This test creates a real Window instead of a TestWindow, and a native Qt window needs the
    // application object to exist first.
    qui::testing::ensure_app();
    int renders = 0;
    WindowOptions options;
    options.title = "Quillery";
    options.size = QSize(200, 100);
    options.minimum_size = QSize(100, 50);
    Window window(view_of([&](Window&) {
        ++renders;
        return into_element(div().size_full().bg(rgb(0x00ff00)));
    }), options);
    ASSERT_NE(window.native_window(), nullptr);
    EXPECT_EQ(window.native_window()->title(), "Quillery");
    EXPECT_EQ(window.native_window()->minimumSize(), QSize(100, 50));
    while (renders == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Taken before notify(), so that the loop below ends only once the view has been rendered
    // again and not on the count from the first paint.
    const int before = renders;
    window.notify();
    while (renders == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The green div fills the whole 200 by 100 window, so a pixel near the corner is enough to
    // show that the view was painted.
    EXPECT_EQ(window.render_image().pixelColor(10, 10), QColor(0, 255, 0));
}

}  // namespace
