// The keyboard's focus: Tab walks every control in reading order, arrow keys
// move inside a group, Space and Enter press the focused control, and the
// ring shows only while the focus came from the keyboard.
#include "qui/app.h"
#include "qui/div.h"
#include "qui/focus_ring.h"
#include "qui/inline_part.h"
#include "qui/keymap.h"
#include "qui/layout.h"
#include "qui/overlay.h"
#include "qui/text.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// Having a click handler is enough to make a div a Tab stop, so tests that care only about focus
// attach this one.
void nothing(const ClickEvent&, Window&) {}

// Returned by value so that callers can chain the modifier under test, such as hidden() or
// opacity(0), onto an otherwise ordinary stop.
Div button(const std::string& id) { return div().id(id).w(60).h(20).on_click(nothing); }

// Has no click handler: it becomes a stop through the tracked focus handle. The role is what makes
// the key handling leave Space and the arrows to it.
Div text_input(const std::string& id, const FocusHandle& focus) {
    return div().id(id).w(80).h(20).track_focus(focus).role(AccessibleRole::TextInput);
}

// Gives an empty string when nothing is focused, so a lost focus shows up as a failed comparison
// instead of a null dereference.
std::string focused_id(TestWindow& t) {
    const Element* e = t.window().focused_element();
    return e ? e->element_id() : std::string();
}

// Records the focus after each press, not before the first. The result has `steps` entries, and
// the focus remains at the last one for whatever follows.
std::vector<std::string> walk(TestWindow& t, const std::string& key, int steps) {
    std::vector<std::string> met;
    for (int i = 0; i < steps; ++i) {
        t.press(key);
        met.push_back(focused_id(t));
    }
    return met;
}

// The keymap and the ring colours belong to the whole application, so a binding or colour left by
// one test would change the next. The keymap is cleared on both sides of each test, and the
// colours return to their defaults afterwards. ensure_app() comes first because App::get() is used
// right after it.
class KeyboardFocus : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        App::get().keymap().clear();
    }
    void TearDown() override {
        App::get().keymap().clear();
        set_focus_ring_colors({});
    }
};

TEST_F(KeyboardFocus, TabWalksTheControlsInReadingOrder) {
    FocusHandle field, search, indexed;
    TestWindow t(view_of([&](Window&) {
        return into_element(
            div().size_full().flex_col()
                .child(button("a"))
                .child(text_input("field", field))
                // A frame that focuses the input inside it is no stop of its own.
                .child(div().id("frame").w(100).h(24).on_click(nothing).child(text_input("search", search)))
                .child(button("hidden").hidden())
                .child(div().w(60).h(0).overflow_hidden().child(button("clipped")))
                .child(button("disabled").accessible_disabled(true))
                .child(button("skipped").not_focusable())
                .child(div().inert().child(button("inert")))
                .child(button("faded").opacity(0))
                .child(div().id("plain").w(60).h(20).focusable())
                .child(div().relative().child(deferred(div().absolute().child(button("overlay"))).with_priority(1)))
                .child(button("b"))
                .child(div().id("box").flex_col().h(60).overflow_y_scroll().child(div().h(200)).child(button("scrolled")).child(div().h(40)))
                .child(div().id("indexed").w(10).h(10).track_focus(indexed).tab_index(0)));
    }));
    // "indexed" is last in the tree but first here, because an explicit tab index goes before the
    // stops in tree order. "overlay" keeps its place in the tree although its drawing is deferred.
    // Missing are the elements that cannot be seen or used: hidden, clipped to zero height,
    // disabled, marked not focusable, inert or fully transparent.
    const std::vector<std::string> order{"indexed", "a", "field", "search", "plain", "overlay", "b", "scrolled"};
    std::vector<std::string> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    // Eight stops and sixteen presses make two full laps, so the second half also checks that Tab
    // wraps from the last stop to the first.
    EXPECT_EQ(walk(t, "tab", 16), twice);
    // The laps ended on "scrolled", so two steps back give "b" and then "overlay". The two Tabs
    // that follow return to "scrolled".
    EXPECT_EQ(walk(t, "shift-tab", 2), (std::vector<std::string>{"b", "overlay"}));

    // The stop scrolled out of view is brought into it, ring and all.
    walk(t, "tab", 2);
    ASSERT_EQ(focused_id(t), "scrolled");
    const QRectF box = *t.bounds("box"), shown = *t.bounds("scrolled");
    // The stop needs kFocusRingReach of room above and below it within the box, or the ring would
    // be cut off. Half a pixel is allowed for rounding.
    EXPECT_GE(shown.top() - kFocusRingReach, box.top() - 0.5);
    EXPECT_LE(shown.bottom() + kFocusRingReach, box.bottom() + 0.5);
}

TEST_F(KeyboardFocus, TheRingShowsAfterTabAndGoesWithAMousePress) {
    // Fixed, distinct colours for the line and the halo let single pixels tell them apart from
    // each other and from the white page. TearDown sets them back.
    set_focus_ring_colors({rgb(0xff0000), rgb(0x00ff00)});
    int clicks = 0;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().bg(rgb(0xffffff)).p(20).flex_col().gap(20)
                                .child(div().id("go").w(60).h(20).rounded(4).on_click([&](const ClickEvent&, Window&) { ++clicks; }))
                                .child(button("other")));
    }), QSize(200, 200));
    t.press("tab");
    ASSERT_TRUE(t.window().focus_ring());
    EXPECT_EQ(t.window().focus_ring()->element_id, "go");
    const QRectF go = *t.bounds("go");
    // Sampling along the vertical centre keeps clear of the rounded corners, so distances from the
    // left edge cross the ring at a right angle.
    const int y = static_cast<int>(go.center().y());
    for (double dpr : {1.0, 2.0}) {
        const QImage frame = t.render(dpr);
        // Takes logical coordinates and scales them to the frame. With 20 of padding the button
        // starts at x = 20, so the line at 17 is read from pixel 17 at a ratio of 1 and from pixel
        // 34 at a ratio of 2.
        const auto at = [&](double x) { return frame.pixelColor(QPoint(static_cast<int>(x * dpr), static_cast<int>(y * dpr))); };
        EXPECT_EQ(at(go.left() - 1), QColor(255, 255, 255)) << dpr;  // the gap
        EXPECT_EQ(at(go.left() - 3), QColor(255, 0, 0)) << dpr;      // the line
        EXPECT_EQ(at(go.left() - 5), QColor(0, 255, 0)) << dpr;      // the halo beyond it
        EXPECT_EQ(at(go.left() - 8), QColor(255, 255, 255)) << dpr;
    }

    // Both buttons end well before this point, so the press meets only the background. It takes
    // the ring away but not the focus, which is why Enter below still presses "go".
    t.click_at(QPointF(150, 150));
    EXPECT_FALSE(t.window().focus_ring());
    EXPECT_EQ(focused_id(t), "go") << "a press elsewhere keeps the focus";
    EXPECT_EQ(t.render().pixelColor(QPoint(static_cast<int>(go.left() - 3), y)), QColor(255, 255, 255));
    t.press("enter");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(t.window().focus_ring()) << "a key that moves no focus shows none";
}

TEST_F(KeyboardFocus, SpaceAndEnterPressTheFocusedControlOnce) {
    std::vector<std::string> ran;
    FocusHandle field;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().flex_col()
                                .child(div().id("row").on_click([&](const ClickEvent&, Window&) { ran.push_back("row"); })
                                           .child(div().id("go").w(60).h(20).on_click([&](const ClickEvent&, Window&) {
                                               ran.push_back("go");
                                           })))
                                .child(div().id("stop").w(60).h(20).on_click([&](const ClickEvent&, Window& w) {
                                    ran.push_back("stop");
                                    w.stop_propagation();
                                }))
                                .child(text_input("field", field)));
    }));
    // "go" tracks no focus handle of its own, so the window is asked for the one it keeps for that
    // element.
    t.window().focus_by_keyboard(t.window().focus_handle_of(*t.find("go")));
    t.press("space");
    t.press("enter");
    // The second field marks the keystroke as a repeat. It must return true so that nothing else
    // acts on it, yet it adds nothing to `ran`.
    EXPECT_TRUE(t.window().dispatch_key_down({*Keystroke::parse("enter"), true})) << "a held key is taken";
    t.press("shift-enter");  // not a press
    // Of the four keystrokes only the plain Space and Enter press the control. Each press bubbles
    // like a mouse click, from "go" to "row", which makes four entries.
    EXPECT_EQ(ran, (std::vector<std::string>{"go", "row", "go", "row"}));
    ran.clear();
    t.window().focus_by_keyboard(t.window().focus_handle_of(*t.find("stop")));
    t.press("space");
    EXPECT_EQ(ran, (std::vector<std::string>{"stop"}));
    t.window().focus(field);
    // False means that the window did not consume the key, which leaves it free to arrive as text.
    EXPECT_FALSE(t.window().dispatch_key_down({*Keystroke::parse("space"), false})) << "a text input types the space";
}

TEST_F(KeyboardFocus, ArrowKeysMoveInsideAGroup) {
    FocusHandle field;
    // Down is bound so that the test can tell who takes the key: the arrow group or the keymap.
    ASSERT_TRUE(App::get().keymap().bind("down", "list::Next"));
    int next = 0;
    App::get().on_action("list::Next", [&](const Action&, Window&) { ++next; });
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().flex_col()
                                .child(button("before"))
                                .child(div().id("column").flex_col().arrow_group(ArrowAxis::Vertical)
                                           .child(button("c1").accessible_selected(false))
                                           .child(button("c2").accessible_selected(true))
                                           .child(button("c3"))
                                           .child(text_input("c-field", field)))
                                .child(div().id("row").flex_row().arrow_group(ArrowAxis::Horizontal, true)
                                           .child(button("r1"))
                                           .child(button("r2")))
                                .child(button("after")));
    }));
    // Each step starts from the focus the previous one left, so entries cannot be reordered or
    // removed on their own.
    struct Step {
        const char* key;
        const char* focused;
    };
    // A group is a single stop for Tab, and the arrows move within it. The vertical group clamps,
    // so Up on "c1" stays there; the horizontal one is created with `true` and wraps, so Left on
    // "r1" gives "r2".
    const Step steps[] = {
        {"tab", "before"},  {"tab", "c2"},  // the group is entered at its selected item
        {"down", "c3"},     {"up", "c2"},         {"home", "c1"},     {"up", "c1"},  // clamped at the ends
        {"end", "c-field"}, {"up", "c-field"},    {"down", "c-field"},  // a text input keeps its own arrows
        {"shift-tab", "before"}, {"tab", "c-field"},  // back at the item focused last
        {"tab", "r1"},      {"left", "r2"},       {"right", "r1"},    {"right", "r2"},  // wrapped
        {"shift-tab", "c-field"},
    };
    for (const Step& step : steps) {
        t.press(step.key);
        EXPECT_EQ(focused_id(t), step.focused) << step.key;
    }
    // Down is pressed twice. From "c2" the group takes it and moves to "c3", leaving the count at
    // 0; in "c-field" the group lets it through and the binding raises the count to 1.
    EXPECT_EQ(next, 1) << "Down in the text input reached the binding";
}

TEST_F(KeyboardFocus, TabStopsAtTheLinksOfATextAndEnterFollowsThem) {
    const QString words = "Read the terms before you write to our office";
    std::vector<std::string> pressed;
    auto parts = std::make_shared<std::vector<InlinePart>>();
    for (const char* name : {"the terms", "our office"}) {
        const int begin = static_cast<int>(words.indexOf(name));
        // The range is counted in characters with the end exclusive: "the terms" starts at 5 and
        // is 9 long, giving 5 to 14, and "our office" gives 35 to 45, the end of the text. `name`
        // is captured by value because the loop variable changes, and it points to a literal that
        // outlives the callback.
        parts->push_back({name, AccessibleRole::Link, begin, begin + static_cast<int>(strlen(name)),
                          [&pressed, name](Window&) { pressed.push_back(name); }, {}});
    }
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().flex_col()
                                .child(button("before"))
                                .child(div().id("box").flex_col().h(60).overflow_y_scroll()
                                           .child(div().h(200).flex_shrink_0())
                                           .child(div().w(400).flex_shrink_0().child(text(words).id("paragraph").inline_parts(parts))))
                                .child(button("after")));
    }));
    // A focused link is a part of a text and not an element, so the part is asked for first and
    // the element's id is used only when there is none.
    const auto focused_link = [&]() -> std::string {
        const InlinePart* part = t.window().focused_part();
        return part ? part->name.toStdString() : focused_id(t);
    };
    std::vector<std::string> met;
    for (int i = 0; i < 5; ++i) {
        t.press("tab");
        met.push_back(focused_link());
    }
    // The paragraph itself never appears: only its links are stops. The fifth press wraps to the
    // start, so two steps back pass "after" and reach the second link.
    EXPECT_EQ(met, (std::vector<std::string>{"before", "the terms", "our office", "after", "before"}));
    t.press("shift-tab");
    t.press("shift-tab");
    ASSERT_EQ(focused_link(), "our office");

    // Scrolled into view, with the ring around the link's words, not the paragraph.
    const QRectF box = *t.bounds("box");
    const QRectF link = inline_part_bounds(*t.find("paragraph"), (*parts)[1]);
    EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(link)) << "the link was brought into view";
    ASSERT_TRUE(t.window().focus_ring());
    EXPECT_EQ(t.window().focus_ring()->bounds, link);
    // Guards the comparison above: had the link's bounds been those of the whole paragraph, the
    // ring would have matched them just as well.
    EXPECT_LT(link.width(), t.bounds("paragraph")->width() / 2);

    t.press("space");
    EXPECT_TRUE(pressed.empty()) << "Space does not follow a link";
    t.press("enter");
    EXPECT_EQ(pressed, std::vector<std::string>{"our office"});
}

}  // namespace
