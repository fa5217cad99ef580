// Keys pressed on the platform window: an open overlay takes them first and
// keeps those it handles, a view's own handlers hear them while nothing
// inside it has focus, and modifiers reach the bindings.
#include "qui/app.h"
#include "qui/action.h"
#include "qui/div.h"
#include "qui/keymap.h"
#include "qui/overlay.h"
#include "qui/platform_input.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::PlatformInput;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// Lets the board's record skip presses of the modifiers themselves, so that ctrl-shift-k leaves
// one entry even if Ctrl and Shift are reported as keys of their own.
bool is_modifier_key(const std::string& key) {
    return key == "control" || key == "shift" || key == "alt" || key == "meta";
}

// A page that clears its selection on Escape (a binding of its key
// context), holding a menu overlay that closes on Escape.
struct Page {
    // Tracked by the page's root, which lies outside the board and the menu: focusing it makes the
    // "Page" bindings apply while nothing inside has the focus.
    FocusHandle focus;
    bool menu_open = true;
    bool selection = true;
    std::vector<std::string> heard;

    // The handlers keep `this`, so a Page has to outlive the window that shows it; the tests
    // declare it first.
    AnyElement render() {
        auto root = div().id("page").size_full().key_context("Page").track_focus(focus)
                        .on_action("page::Clear", [this](const Action&, Window&) { selection = false; })
                        .child(div().id("board").size_full().on_key_down([this](const KeyDownEvent& e, Window&) {
                            if (!is_modifier_key(e.keystroke.key)) heard.push_back("board:" + e.keystroke.to_string());
                        }));
        // The menu listens for Escape without tracking any focus. `root` is used again after the
        // std::move, so the call has to add the menu to it in place.
        if (menu_open)
            std::move(root).child(deferred(div().id("menu").absolute().top(10).left(10).w(80).h(80).on_key(
                                               "escape", [this](Window&) { menu_open = false; }))
                                      .with_priority(2));
        return into_element(std::move(root));
    }
};

class KeyRouting : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        // The keymap is shared by the whole application, so it is emptied before and after a test
        // to keep bindings from leaking between them.
        App::get().keymap().clear();
        ASSERT_TRUE(App::get().keymap().bind("escape", "page::Clear", "Page"));
        // Both keys run the same action, so `selection` turning false tells that a binding ran,
        // whichever key was pressed.
        ASSERT_TRUE(App::get().keymap().bind("ctrl-shift-k", "page::Clear", "Page"));
    }
    void TearDown() override { App::get().keymap().clear(); }
};

TEST_F(KeyRouting, EscapeClosesTheOverlayFirstThenReachesTheBinding) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    t.window().focus(page.focus);
    PlatformInput input(t.window());
    input.key("escape");
    EXPECT_FALSE(page.menu_open);
    EXPECT_TRUE(page.selection);  // the overlay kept the key it used
    // The first Escape only set a flag, and the test asks for no redraw in between. The second
    // must still find the menu gone, or it would stop there and leave the selection set.
    input.key("escape");
    EXPECT_FALSE(page.selection);
}

TEST_F(KeyRouting, OverlayTakesKeysWithoutHoldingFocusAndLetsOthersThrough) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    // With no focus at all, the menu is still offered the key because it is open on top.
    t.window().blur();
    PlatformInput input(t.window());
    input.key("a");
    EXPECT_TRUE(page.menu_open);
    input.key("escape");
    EXPECT_FALSE(page.menu_open);
    // Still set, as the menu used up the Escape.
    EXPECT_TRUE(page.selection);
}

TEST_F(KeyRouting, ViewHandlersHearKeysWhileNothingInsideHasFocus) {
    Page page;
    page.menu_open = false;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    t.window().focus(page.focus);
    // The focus is on the root and the board is its descendant, so the board is not on the focus
    // path; it hears the key all the same, before or beside the binding.
    PlatformInput(t.window()).key("ctrl-shift-k");
    EXPECT_EQ(page.heard, (std::vector<std::string>{"board:ctrl-shift-k"}));
    EXPECT_FALSE(page.selection);  // not stopped: the binding still ran
}

TEST_F(KeyRouting, ALayerAboveTheMenuHoldingTheFocusTakesEscapeFirst) {
    Page page;
    FocusHandle palette_focus;
    bool palette_open = true;
    // Escape now has two bindings, told apart by key context, besides the menu's own listener.
    ASSERT_TRUE(App::get().keymap().bind("escape", "palette::Close", "Palette"));
    TestWindow t(view_of([&](Window&) {
        AnyElement root = page.render();
        if (palette_open)
            root->add_child(lifted(into_element(div().id("palette").absolute().inset_0().key_context("Palette").track_focus(palette_focus)
                                                    .on_action("palette::Close", [&](const Action&, Window& w) {
                                                        palette_open = false;
                                                        // The palette is about to leave the tree with the
                                                        // focus in it, so the focus is handed back to the
                                                        // page.
                                                        w.focus(page.focus);
                                                    })),
                                   21));
        return root;
    }));
    t.window().focus(palette_focus);
    PlatformInput input(t.window());
    // The menu would also take this key, but the palette is lifted to 21 against the menu's 2 and
    // holds the focus, so its binding comes first.
    input.key("escape");
    EXPECT_FALSE(palette_open);
    EXPECT_TRUE(page.menu_open) << "the menu lies under the palette";
    // With the palette closed the menu is topmost again and takes this Escape; the page's binding
    // does not run, so the selection stays.
    input.key("escape");
    EXPECT_FALSE(page.menu_open);
    EXPECT_TRUE(page.selection);
}

TEST_F(KeyRouting, FocusedInputKeepsKeysFromHandlersOutsideIt) {
    Page page;
    page.menu_open = false;
    FocusHandle field;
    std::vector<std::string> field_heard;
    TestWindow t(view_of([&](Window&) {
        AnyElement root = page.render();
        // The first child is the board, so the field sits inside an element that listens for keys
        // too.
        root->child_elements().front()->add_child(into_element(
            div().id("field").w(50).h(20).track_focus(field).on_key_down([&](const KeyDownEvent& e, Window& w) {
                field_heard.push_back(e.keystroke.key);
                // Ends the key's way at the field; the board around it would otherwise be able to
                // record "board:x".
                w.stop_propagation();
            })));
        return root;
    }));
    t.window().focus(field);
    PlatformInput(t.window()).key("x");
    EXPECT_EQ(field_heard, (std::vector<std::string>{"x"}));
    EXPECT_TRUE(page.heard.empty());
}

}  // namespace
