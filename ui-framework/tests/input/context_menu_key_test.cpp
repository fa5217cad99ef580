// Shift+F10 and the Menu key open the focused element's context menu: the
// focus goes into the menu, the arrows walk it, Enter chooses and Escape
// closes it back to the element. Elsewhere the keys do press_nothing.
#include "qui/app.h"
#include "qui/div.h"
#include "qui/keymap.h"
#include "qui/overlay.h"
#include "qui/platform_input.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// For elements that need a click handler but whose click has nothing to check.
void press_nothing(const ClickEvent&, Window&) {}

// Gives an empty string when nothing has the focus, so a failed expectation shows as a mismatch
// and not as a null dereference.
std::string focus_in(Window& w) {
    const Element* e = w.focused_element();
    return e ? e->element_id() : std::string();
}

// Two cards, the first with a menu of two items; a plain button beside them.
struct MenuWindow {
    // Holds both whether the menu is open and where it hangs: render() adds the menu while this
    // has a value, and resetting it closes the menu.
    std::optional<QPointF> menu_at;
    std::string chosen;
    // Declared last, so the members that render() reads exist before the window can call it and
    // outlive the window. The callback captures `this`, so a MenuWindow must stay where it was
    // built.
    TestWindow t{view_of([this](Window&) { return render(); }), {400, 300}};

    AnyElement render() {
        Div root = div().size_full().flex_col().gap(8).p(8);
        std::move(root)
            .child(div().id("card").w(120).h(40).on_click(press_nothing).on_context_menu([this](QPointF at, Window& w) {
                menu_at = at;
                // menu_at is a plain member, so the window has to be told that it changed before a
                // new frame shows the menu.
                w.notify();
            }))
            .child(div().id("plain").w(120).h(40).on_click(press_nothing));
        // The menu is a child of the root and not of the card, so the focus cannot return to the
        // card merely by going to a parent.
        if (menu_at) std::move(root).child(deferred(anchored().position(*menu_at).child(menu())).with_priority(1));
        return into_element(std::move(root));
    }
    Div menu() {
        // Closing is left to the view: the layer calls this, and the menu goes once a frame is
        // rendered without it.
        Div panel = div().id("menu").flex_col().w(100).arrow_group(ArrowAxis::Vertical, true).layer({.dismiss = [this](Window& w) {
            menu_at.reset();
            w.notify();
        }});
        for (const char* item : {"first", "second"})
            std::move(panel).child(div().id(item).h(20).on_click([this, item](const ClickEvent&, Window& w) {
                chosen = item;
                menu_at.reset();
                w.notify();
            }));
        return panel;
    }
};

class ContextMenuKey : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        // The keymap belongs to the App, which the tests share; bindings left by another test
        // could otherwise take the keys pressed here.
        App::get().keymap().clear();
    }
};

TEST_F(ContextMenuKey, OpensTheFocusedElementsMenuWalksItAndClosesBackToIt) {
    for (const char* key : {"shift-f10", "menu"}) {
        SCOPED_TRACE(key);
        MenuWindow m;
        Window& w = m.t.window();
        qui::testing::PlatformInput input(w);
        input.key("tab");
        ASSERT_EQ(focus_in(w), "card");
        input.key(key);
        ASSERT_TRUE(m.menu_at) << "the menu opened";
        const QRectF card = *m.t.bounds("card");
        EXPECT_EQ(*m.menu_at, card.bottomLeft()) << "hung under the card";
        EXPECT_EQ(focus_in(w), "menu") << "the focus went into the menu";
        // The focus starts on the panel itself, so the first press reaches "first" and the second
        // reaches "second".
        input.key("down");
        input.key("down");
        EXPECT_EQ(focus_in(w), "second");
        input.key("escape");
        EXPECT_FALSE(m.menu_at);
        EXPECT_EQ(focus_in(w), "card") << "Escape closes back to the card";

        // Opened again after "second" had the focus: one press of down must reach "first", so the
        // menu starts afresh and does not resume where it was left.
        input.key(key);
        input.key("down");
        input.key("enter");
        EXPECT_EQ(m.chosen, "first");
        EXPECT_EQ(focus_in(w), "card");
    }
}

TEST_F(ContextMenuKey, DoesNothingWhereTheFocusHasNoMenuNorFromInsideAMenu) {
    MenuWindow m;
    Window& w = m.t.window();
    qui::testing::PlatformInput input(w);
    input.key("tab");
    input.key("tab");
    ASSERT_EQ(focus_in(w), "plain");
    input.key("shift-f10");
    EXPECT_FALSE(m.menu_at);

    // Goes back from "plain" to "card", whose menu the same key does open.
    input.key("shift-tab");
    input.key("shift-f10");
    ASSERT_TRUE(m.menu_at);
    const QPointF first = *m.menu_at;
    input.key("down");
    input.key("shift-f10");
    EXPECT_EQ(*m.menu_at, first) << "the card behind the menu is not asked again";
    // The focus is still on the item that down reached, so the key neither closed the menu nor
    // sent the focus elsewhere.
    EXPECT_EQ(focus_in(w), "first");
}

}  // namespace
