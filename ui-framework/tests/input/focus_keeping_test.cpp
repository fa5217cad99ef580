// No key goes where the user cannot see: a focused element that stops being
// drawn gives the focus up, one out of view comes into view before it takes
// a key, and stops scrolled away behind a clipping card stay in the walk.
#include "qui/app.h"
#include "qui/div.h"
#include "qui/focus_ring.h"
#include "qui/keymap.h"
#include "qui/layout.h"
#include "qui/paint_context.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace focus_keeping_test {

void nothing(const ClickEvent&, Window&) {}

Div button(const std::string& id) { return div().id(id).w(60).h(20).flex_shrink_0().on_click(nothing); }

// Keeps what is typed into it.
class Typed : public InputHandler {
public:
    QString text;
    std::optional<TextRange> selected_range() override { return TextRange{}; }
    std::optional<TextRange> marked_range() override { return std::nullopt; }
    QString text_in_range(TextRange) override { return {}; }
    void replace_text_in_range(std::optional<TextRange>, const QString& t) override { text += t; }
    void replace_and_mark_text_in_range(std::optional<TextRange>, const QString&, std::optional<TextRange>) override {}
    void unmark_text() override {}
    std::optional<QRectF> bounds_for_range(TextRange) override { return std::nullopt; }
};

// A text input as the program's are: it takes the focus on a press and
// offers its text to the window while it is painted with the focus.
class PaintedInput : public Div {
public:
    PaintedInput(FocusHandle focus, std::shared_ptr<Typed> typed) : focus_(std::move(focus)), typed_(std::move(typed)) {}
    void paint_content(PaintContext& context) override {
        if (focus_.is_focused(context.window())) context.window().set_input_handler(focus_, typed_);
    }

private:
    FocusHandle focus_;
    std::shared_ptr<Typed> typed_;
};

AnyElement input(const std::string& id, const FocusHandle& focus, const std::shared_ptr<Typed>& typed) {
    PaintedInput e(focus, typed);
    std::move(e).id(id).w(80).h(20).flex_shrink_0().track_focus(focus).role(AccessibleRole::TextInput)
        .on_mouse_down(MouseButton::Left, [focus](const MouseDownEvent&, Window& w) { w.focus(focus); });
    return std::make_unique<PaintedInput>(std::move(e));
}

// A shown window paints every frame it draws; a test window paints when asked.
void type(TestWindow& t, const QString& text) {
    t.render();
    t.type(text);
    t.render();
}

std::string focused_id(TestWindow& t) {
    const Element* e = t.window().focused_element();
    return e ? e->element_id() : std::string();
}

bool inside(const QRectF& inner, const QRectF& outer) { return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner); }

class FocusKeeping : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        App::get().keymap().clear();
    }
    void TearDown() override { App::get().keymap().clear(); }
};

// A toolbar whose filter button opens a panel (not a layer) with a name
// field in it; Escape closes the panel, as the mailbox's does.
struct FilterPage {
    FocusHandle name;
    std::shared_ptr<Typed> typed = std::make_shared<Typed>();
    bool open = false;

    AnyElement render() {
        Div bar = div().id("toolbar").flex_col().key_context("Toolbar")
                      .child(button("sort"))
                      .child(div().id("filter").w(60).h(20).on_click([this](const ClickEvent&, Window& w) {
                          open = !open;
                          if (open) w.focus(name);
                      }));
        if (open) std::move(bar).child(div().id("panel").flex_col().child(input("name", name, typed)).child(button("apply")));
        return into_element(div().size_full().flex_col()
                                .on_key("escape", [this](Window& w) {
                                    open = false;
                                    w.notify();
                                })
                                .child(button("search"))
                                .child(std::move(bar))
                                .child(button("list")));
    }
};

TEST_F(FocusKeeping, AFieldThatIsNoLongerDrawnTakesNoKeysAndHandsTheFocusBack) {
    FilterPage page;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    // By keyboard: the focus goes back to the button that opened the panel.
    for (const char* key : {"tab", "tab", "tab"}) t.press(key);
    ASSERT_EQ(focused_id(t), "filter");
    t.press("enter");
    ASSERT_EQ(focused_id(t), "name");
    type(t, "ab");
    t.press("escape");
    type(t, "zz");
    EXPECT_EQ(page.typed->text, "ab") << "the closed panel's field took what was typed";
    EXPECT_EQ(focused_id(t), "filter");
    // Again, with the keys coming faster than frames.
    t.press("enter");
    ASSERT_EQ(focused_id(t), "name");
    t.render();
    t.window().dispatch_key_down({*Keystroke::parse("escape"), false});
    t.window().dispatch_text("zz");
    EXPECT_EQ(page.typed->text, "ab") << "keys ahead of the frame reached the closed field";
    ASSERT_TRUE(t.window().focus_ring());
    EXPECT_EQ(t.window().focus_ring()->element_id, "filter");

    // Focused with nothing before it inside the toolbar: its first stop in view.
    {
        FilterPage fresh;
        fresh.open = true;
        TestWindow other(view_of([&](Window&) { return fresh.render(); }));
        other.render();
        other.window().focus_by_keyboard(fresh.name);
        other.press("escape");
        EXPECT_EQ(focused_id(other), "sort");
    }

    // By pointer: no focus is left to show, and Tab goes on from the button pressed.
    t.click("filter");
    t.click("name");
    ASSERT_EQ(focused_id(t), "name");
    t.click("filter");
    type(t, "zz");
    EXPECT_EQ(page.typed->text, "ab");
    EXPECT_EQ(t.window().focused(), std::nullopt);
    t.press("tab");
    EXPECT_EQ(focused_id(t), "list");
}

TEST_F(FocusKeeping, AFocusedFieldOutOfViewComesIntoViewAndTakesTheKeys) {
    FocusHandle far;
    auto typed = std::make_shared<Typed>();
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().flex_col()
                                .child(div().id("box").flex_col().h(60).overflow_y_scroll()
                                           .child(div().h(200).flex_shrink_0())
                                           .child(input("far", far, typed))
                                           .child(div().h(100).flex_shrink_0())));
    }));
    t.render();
    // Focused by the view's own code (its Tab ring, say), not by the window's walk.
    t.window().focus(far);
    type(t, "x");
    const auto shown = [&] { return inside(*t.bounds("far"), *t.bounds("box")); };
    EXPECT_TRUE(shown());
    EXPECT_EQ(typed->text, "x");

    t.scroll("box", QPointF(0, 500));
    ASSERT_FALSE(shown());
    type(t, "y");
    EXPECT_EQ(typed->text, "xy");
    EXPECT_TRUE(shown()) << "the key brought its field back into view";
    t.scroll("box", QPointF(0, 500));
    t.press("backspace");
    t.render();
    EXPECT_TRUE(shown());
}

TEST_F(FocusKeeping, StopsScrolledAwayInsideAClippingCardAreWalkedAndShown) {
    TestWindow t(view_of([&](Window&) {
        // A strip 30 px tall is drawn over the list's top.
        Div list = div().id("list").flex_col().h_full().overflow_y_scroll().scroll_padding_top(30);
        // Each row a page below the last, as the links of a long mail's paragraphs.
        for (int i = 0; i < 10; ++i) std::move(list).child(div().h(150).flex_shrink_0()).child(button("row" + std::to_string(i)));
        return into_element(div().size_full().flex_col()
                                .child(button("before"))
                                .child(div().id("card").h(100).rounded(12).overflow_hidden().child(std::move(list)))
                                .child(button("after")));
    }));
    std::vector<std::string> met;
    for (int i = 0; i < 12; ++i) {
        t.press("tab");
        met.push_back(focused_id(t));
        if (met.back().starts_with("row")) {
            EXPECT_TRUE(inside(*t.bounds(met.back()), *t.bounds("card"))) << met.back();
        }
    }
    EXPECT_EQ(met.back(), "after");
    EXPECT_EQ(met[10], "row9");
    // Backwards, each row comes into view below the strip, ring and all.
    for (int i = 9; i >= 0; --i) {
        t.press("shift-tab");
        const std::string row = "row" + std::to_string(i);
        ASSERT_EQ(focused_id(t), row);
        EXPECT_GE(t.bounds(row)->top() - kFocusRingReach, t.bounds("list")->top() + 30 - 0.5) << row;
    }
}

TEST_F(FocusKeeping, ArrowsWalkPastAControlInsideAGroupsRow) {
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().flex_col()
                                .child(div().id("nav").flex_col().arrow_group(ArrowAxis::Vertical)
                                           .child(button("inbox"))
                                           .child(div().id("account").flex_row().w(120).h(20).on_click(nothing).child(button("chevron")))
                                           .child(button("sent"))));
    }));
    t.press("tab");
    ASSERT_EQ(focused_id(t), "inbox");
    std::vector<std::string> met;
    for (const char* key : {"down", "down", "down", "up", "up", "up"}) {
        t.press(key);
        met.push_back(focused_id(t));
    }
    EXPECT_EQ(met, (std::vector<std::string>{"account", "chevron", "sent", "chevron", "account", "inbox"}));
}

}  // namespace focus_keeping_test
