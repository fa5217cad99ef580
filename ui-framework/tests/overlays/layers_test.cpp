// Open layers hold the keys: shortcuts handled behind them wait, Escape
// closes the topmost one only, and the focus stays inside and comes back.
#include "qui/app.h"
#include "qui/div.h"
#include "qui/keymap.h"
#include "qui/overlay.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// A page with a sheet over it and, over the sheet, a menu. The page closes
// the topmost on Escape through its binding, as a window's close action does.
struct Page {
    FocusHandle page_focus, other;
    bool sheet = false, menu = false;
    bool kept_escape = false;  // the sheet's last button takes Escape itself
    std::vector<std::string> ran;

    Div button(const std::string& id, std::function<void(Window&)> fn = nullptr) {
        return div().id(id).w(60).h(20).on_click([fn](const ClickEvent&, Window& w) {
            if (fn) fn(w);
        });
    }
    // A text-like stop whose Escape goes on to the bindings around it.
    Div input(const std::string& id) {
        return div().id(id).w(60).h(20).focusable().key_context("Input").on_action("input::Escape", [this, id](const Action&, Window& w) {
            ran.push_back(id + ":escape");
            w.let_key_continue();
        });
    }
    AnyElement layer(const std::string& id, int priority, bool& open) {
        return lifted(into_element(div().id(id).absolute().inset_0().flex_col().layer({.dismiss = [this, &open, id](Window&) {
                          ran.push_back(id + ":dismiss");
                          open = false;
                      }})),
                      priority);
    }
    AnyElement render() {
        Div root = div().id("page").size_full().key_context("Page").track_focus(page_focus)
                       .on_action("page::Show", [this](const Action&, Window&) { ran.push_back("show"); })
                       .on_action("page::Search", [this](const Action&, Window&) { ran.push_back("search"); })
                       .on_action("page::Close", [this](const Action&, Window&) { ran.push_back("close"); })
                       .child(button("open", [this](Window&) { sheet = true; }))
                       .child(div().id("other").w(10).h(10).track_focus(other));
        if (sheet) {
            AnyElement host = layer("sheet", 20, sheet);
            host->add_child(into_element(button("s1", [this](Window& w) {
                sheet = false;
                w.focus(other);
            })));
            Div s2 = button("s2");
            if (kept_escape) std::move(s2).on_key("escape", [this](Window&) { ran.push_back("s2:escape"); });
            host->add_child(into_element(std::move(s2)));
            host->add_child(into_element(input("s-input")));
            root.add_child(std::move(host));
        }
        if (menu) {
            AnyElement host = layer("menu", 21, menu);
            host->add_child(into_element(button("m1")));
            host->add_child(into_element(input("m-input")));
            root.add_child(std::move(host));
        }
        return into_element(std::move(root));
    }
};

std::string focused_id(TestWindow& t) {
    const Element* e = t.window().focused_element();
    return e ? e->element_id() : std::string();
}

class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        Keymap& map = App::get().keymap();
        map.clear();
        for (auto [key, action, context] : {std::tuple{"ctrl-1", "page::Show", "Page"}, {"ctrl-k", "page::Search", "Page"},
                                            {"escape", "page::Close", "Page"}, {"escape", "input::Escape", "Input"},
                                            {"ctrl-n", "app::New", ""}, {"ctrl-2", "app::Only", "Page"},
                                            {"ctrl-w", "app::Close", ""}})
            ASSERT_TRUE(map.bind(key, action, context));
        App::get().on_action("page::Show", [this](const Action&, Window&) { app_ran.push_back("show"); });
        App::get().on_action("app::New", [this](const Action&, Window&) { app_ran.push_back("new"); });
        App::get().on_action("app::Only", [this](const Action&, Window&) { app_ran.push_back("only"); });
        App::get().on_action("app::Close", [this](const Action&, Window&) { app_ran.push_back("close"); });
        App::get().set_global(std::make_shared<ActionsPassingLayers>(ActionsPassingLayers{{"page::Search"}}));
        App::get().set_global(std::make_shared<ActionsDismissingLayers>(ActionsDismissingLayers{{"app::Close"}}));
    }
    void TearDown() override {
        App::get().keymap().clear();
        App::get().set_global(std::make_shared<ActionsPassingLayers>());
        App::get().set_global(std::make_shared<ActionsDismissingLayers>());
    }
    std::vector<std::string> app_ran;
};

TEST_F(Layers, ShortcutsHandledBehindALayerWaitUnlessLetThrough) {
    Page page;
    page.sheet = true;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    for (const char* key : {"ctrl-1", "ctrl-k", "ctrl-n", "ctrl-2"}) t.press(key);
    EXPECT_EQ(page.ran, (std::vector<std::string>{"search"}));
    // The window's own shortcuts wait too, whether the page or the application handles them.
    EXPECT_TRUE(app_ran.empty());
    EXPECT_FALSE(t.window().is_action_available("page::Show"));
    EXPECT_FALSE(t.window().dispatch_action({"page::Show", {}}));
    // Asked for by a menu rather than a key, an unscoped one acts.
    EXPECT_TRUE(t.window().dispatch_action({"app::New", {}}));
    EXPECT_EQ(app_ran, (std::vector<std::string>{"new"}));

    // Closing the window closes the sheet over it instead, as Escape does.
    t.press("ctrl-w");
    EXPECT_FALSE(page.sheet);
    EXPECT_EQ(page.ran, (std::vector<std::string>{"search", "sheet:dismiss"}));
    t.render();
    for (const char* key : {"ctrl-1", "ctrl-n", "ctrl-2", "ctrl-w"}) t.press(key);
    EXPECT_EQ(page.ran, (std::vector<std::string>{"search", "sheet:dismiss", "show"}));
    EXPECT_EQ(app_ran, (std::vector<std::string>{"new", "new", "only", "close"}));
}

TEST_F(Layers, ACommandThatChangesThePageDismissesEveryLayerFirst) {
    Page page;
    page.sheet = page.menu = true;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    t.render();
    t.window().dismiss_open_layers();
    EXPECT_EQ(page.ran, (std::vector<std::string>{"menu:dismiss", "sheet:dismiss"}));
    EXPECT_FALSE(page.sheet || page.menu);
}

TEST_F(Layers, TheFocusEntersTheLayerWrapsInsideAndComesBack) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    t.press("tab");
    ASSERT_EQ(focused_id(t), "open");
    t.press("enter");
    EXPECT_EQ(focused_id(t), "sheet");
    std::vector<std::string> met;
    for (int i = 0; i < 4; ++i) {
        t.press("tab");
        met.push_back(focused_id(t));
    }
    t.press("shift-tab");
    met.push_back(focused_id(t));
    EXPECT_EQ(met, (std::vector<std::string>{"s1", "s2", "s-input", "s1", "s-input"}));
    t.press("escape");  // the input's Escape goes on; the page's close waits behind the sheet, which is dismissed
    EXPECT_EQ(page.ran, (std::vector<std::string>{"s-input:escape", "sheet:dismiss"}));
    EXPECT_FALSE(page.sheet);
    EXPECT_EQ(focused_id(t), "open");

    // A closing handler that moves the focus elsewhere keeps it there.
    t.press("enter");
    t.press("tab");
    ASSERT_EQ(focused_id(t), "s1");
    t.press("space");
    EXPECT_FALSE(page.sheet);
    EXPECT_EQ(focused_id(t), "other");
}

TEST_F(Layers, ALayerOpenedFromThePagesOwnFocusLeavesTheKeyboardOnAControl) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    t.render();
    // As a sheet the program opens at start, over the page's own focus.
    t.window().focus_by_keyboard(page.page_focus);
    page.sheet = true;
    t.window().notify();
    t.render();
    ASSERT_EQ(focused_id(t), "sheet");
    t.press("escape");
    EXPECT_EQ(focused_id(t), "open");
    ASSERT_TRUE(t.window().focus_ring());
    EXPECT_EQ(t.window().focus_ring()->element_id, "open");
}

TEST_F(Layers, EscapeClosesOnlyTheTopmostLayer) {
    Page page;
    page.sheet = page.menu = true;
    page.kept_escape = true;
    TestWindow t(view_of([&](Window&) { return page.render(); }));
    EXPECT_EQ(focused_id(t), "menu");
    t.press("tab");
    t.press("tab");
    ASSERT_EQ(focused_id(t), "m-input");
    t.press("escape");
    EXPECT_EQ(page.ran, (std::vector<std::string>{"m-input:escape", "menu:dismiss"}));
    EXPECT_TRUE(page.sheet);
    EXPECT_EQ(focused_id(t), "sheet");

    // A listener inside the layer that takes Escape keeps it open.
    page.ran.clear();
    t.press("tab");
    t.press("tab");
    ASSERT_EQ(focused_id(t), "s2");
    t.press("escape");
    EXPECT_EQ(page.ran, (std::vector<std::string>{"s2:escape"}));
    EXPECT_TRUE(page.sheet);
    t.press("tab");
    t.press("escape");
    EXPECT_FALSE(page.sheet);
}

}  // namespace
