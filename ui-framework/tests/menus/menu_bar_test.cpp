/*
 * Drives a menu bar attached to a test window with keys and pointer, and checks which item is
 * open, which action ran and where the focus ends up. The menus are set for the whole application
 * before the window is built and emptied after the test. Actions come back as names in `global`,
 * or in `field_actions` when the focused field handles them itself. The view reads the fixture's
 * fields while it renders, so a test that changes one calls notify and then has the window draw.
 */
#include "qui/app.h"
#include "qui/div.h"
#include "qui/menu_bar.h"
#include "qui/overlay.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

QString family() { return qui::testing::font_family_from(QUI_FONT_FILE); }

// Item indexes in the tests count separators: in the second menu "New" is 0, the separator 1 and
// "Close" 2. The title is a parameter so that a test can swap in a set that differs in one word.
std::vector<Menu> sample_menus(const QString& file_title = "File") {
    return {
        Menu{"Quillery",
             {menu_item("About", "test::About"), menu_separator(), menu_item("Settings", "test::Settings"),
              menu_separator(), mac_only(menu_item("Hide", "test::Hide")), mac_only(menu_item("Hide others", "test::HideOthers")),
              menu_separator(), menu_item("Quit", "test::Quit")}},
        Menu{file_title, {menu_item("New", "test::New"), menu_separator(), menu_item("Close", "test::Close")}},
        Menu{"Edit", {menu_item("Copy", "test::Copy", MenuRole::Copy), menu_item("Paste", "test::Paste", MenuRole::Paste)}},
    };
}

// A title strip with the menu bar, and a focusable field that handles the
// edit action itself; every other action lands in `global`.
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        set_app_menus(sample_menus());
        // test::Copy gets no handler here, so a copy can be recorded by the field alone and shows
        // whether the action went through the focus path.
        for (const char* name : {"test::About", "test::Settings", "test::Quit", "test::New", "test::Close", "test::Paste"})
            App::get().on_action(name, [this](const Action& a, Window&) { global.push_back(a.name); });
        window = std::make_unique<TestWindow>(view_of([this](Window&) {
            return into_element(
                div().size_full().flex_col().bg(rgb(0xf4f5f8)).font_family(family())
                    .child(div().id("title-strip").h(36).px(12).flex_row().items_center().bg(white()).child(bar.shared()))
                    .child(div().id("field").track_focus(field).h(40).w(200)
                               .on_action("test::Copy", [this](const Action&, Window&) { field_actions.push_back("copy"); })
                               .child(text("field")))
                    .child(div().id("content").flex_1())
                    .child(sheet_open ? lifted(into_element(div().id("sheet").absolute().inset_0().layer({})), 20) : nullptr));
        }), QSize(800, 500));
        // The bar needs an existing window, so it is made after the view that shows it. The view
        // looks up `bar` when it renders, and the draw below puts it on the strip.
        bar = MenuBar::attach(window->window());
        field.focus(window->window());
        window->draw();
    }
    // The menus belong to the application and not to the window, so they would carry over into the
    // next test.
    void TearDown() override { set_app_menus({}); }

    // The bar answers to the release of Alt, not to the press, so the key up is sent separately
    // and the result is drawn before the caller looks.
    void tap_alt() {
        window->press("alt");
        window->window().dispatch_key_up(*Keystroke::parse("alt"));
        window->draw();
    }

    Entity<MenuBar> bar;
    FocusHandle field;
    // Takes effect at the next render: set it, notify, then draw.
    bool sheet_open = false;
    // Declared after the bar, the focus handle and the flag its view reads, so it is destroyed
    // before them.
    std::unique_ptr<TestWindow> window;
    std::vector<std::string> global, field_actions;
};

TEST(MenuModel, MacOnlyItemsAndTheirSeparatorsAreLeftOut) {
    const auto items = shown_items(sample_menus()[0]);
    std::vector<QString> labels;
    for (const auto& item : items) labels.push_back(item.separator ? "—" : item.label);
#ifdef __APPLE__
    EXPECT_EQ(labels.size(), 8u);
#else
    // Dropping the two mac-only items leaves About, —, Settings, —, —, Quit; the two separators
    // that now touch become one, which gives five entries.
    EXPECT_EQ(labels, (std::vector<QString>{"About", "—", "Settings", "—", "Quit"}));
#endif
    EXPECT_EQ(shown_items(Menu{"x", {menu_separator(), mac_only(menu_item("a", "a")), menu_separator()}}).size(), 0u);
}

TEST_F(MenuFixture, HiddenUntilAltIsPressedAndReleasedAlone) {
    EXPECT_FALSE(window->find("menu-bar-title-0"));
    // Alt as a modifier of another key does not count.
    window->press("alt");
    // Another key comes between the press and the release of Alt, so the release that follows must
    // not show the bar.
    window->press("alt-r");
    window->window().dispatch_key_up(*Keystroke::parse("alt"));
    window->draw();
    EXPECT_FALSE(bar->is_shown());

    tap_alt();
    ASSERT_TRUE(bar->is_shown());
    EXPECT_TRUE(window->find("menu-bar-title-2"));
    const auto strip = *window->bounds("title-strip");
    EXPECT_TRUE(strip.contains(*window->bounds("menu-bar-title-0")));
    // Showing the bar opens no menu yet; that takes a further key or a click.
    EXPECT_FALSE(window->find("menu-panel"));

    tap_alt();
    EXPECT_FALSE(bar->is_shown());
    EXPECT_TRUE(field.is_focused(window->window()));
}

TEST_F(MenuFixture, AnOpenLayerKeepsTheBarHidden) {
    sheet_open = true;
    window->window().notify();
    window->draw();
    tap_alt();
    EXPECT_FALSE(bar->is_shown());
    // F10 is the second way to the bar and has to obey the same rule as Alt.
    window->press("f10");
    EXPECT_FALSE(bar->is_shown());
    sheet_open = false;
    window->window().notify();
    tap_alt();
    EXPECT_TRUE(bar->is_shown());
}

// F10 starts on menu 0, Right moves to 1, and Down opens its panel on item 0.
TEST_F(MenuFixture, KeyboardWalkDispatchesTheActionAfterGivingTheKeyboardBack) {
    window->press("f10");
    ASSERT_TRUE(bar->is_shown());
    window->press("right");
    window->press("down");
    ASSERT_TRUE(window->find("menu-panel"));
    EXPECT_EQ(bar->current_menu(), 1u);
    EXPECT_EQ(bar->open_item(), 0u);
    window->press("down");  // over the separator to "Close"
    EXPECT_EQ(bar->open_item(), 2u);
    window->press("down");  // wraps to "New"
    EXPECT_EQ(bar->open_item(), 0u);
    // Up from item 0 wraps the other way to 2, so Enter runs "Close".
    window->press("up");
    window->press("enter");
    EXPECT_EQ(global, std::vector<std::string>{"test::Close"});
    EXPECT_FALSE(bar->is_shown());

    // An edit item reaches the element that had the keyboard before.
    window->press("f10");
    // This also shows that the bar starts again at menu 0: from menu 1, used last, Left would land
    // on 0 and Enter would run "About".
    window->press("left");  // wraps to the last menu
    window->press("down");
    window->press("enter");
    // The field hears the copy because the focus is back on it before the action is dispatched;
    // sent while the bar had the keyboard, it would not pass through the field.
    EXPECT_EQ(field_actions, std::vector<std::string>{"copy"});
    EXPECT_TRUE(field.is_focused(window->window()));
}

TEST_F(MenuFixture, EscapeAndAnOutsidePressClose) {
    window->press("f10");
    window->press("down");
    ASSERT_TRUE(window->find("menu-panel"));
    // One Escape closes the panel and the bar together, without running the item that was open.
    window->press("escape");
    EXPECT_FALSE(bar->is_shown());
    EXPECT_TRUE(global.empty());

    window->press("f10");
    window->click("menu-bar-title-1");
    ASSERT_TRUE(window->find("menu-panel"));
    window->click("content");
    EXPECT_FALSE(bar->is_shown());
    EXPECT_TRUE(global.empty());
}

TEST_F(MenuFixture, PointerOpensMenusAndRunsItems) {
    window->press("f10");
    window->click("menu-bar-title-0");
    ASSERT_TRUE(window->find("menu-item-0-4"));  // "Quit" after the mac-only items went
    // With a panel already open, hovering another title is enough to switch menus; no click is
    // needed.
    window->hover("menu-bar-title-1");
    EXPECT_EQ(bar->current_menu(), 1u);
    window->click("menu-item-1-0");
    EXPECT_EQ(global, std::vector<std::string>{"test::New"});
    EXPECT_FALSE(bar->is_shown());
}

// An item that cannot act is shown muted, skipped by the keyboard walk and
// does nothing on a click; one that needs a handler is enabled only where
// the focus path (or the application) has one.
TEST_F(MenuFixture, DisabledItemsAreShownButCannotBeRun) {
    bool can_check = false;
    App::get().on_action("test::Check", [this](const Action& a, Window&) { global.push_back(a.name); });
    // Four cases: "New" has no condition, "Save draft" has no handler anywhere, "Check" has a
    // handler but follows `can_check`, and "Copy" is handled by the focused field and not by the
    // application.
    set_app_menus({Menu{"File",
                        {menu_item("New", "test::New"), needs_handler(menu_item("Save draft", "test::SaveDraft")),
                         enabled_when(menu_item("Check", "test::Check"), [&](const Window&) { return can_check; }),
                         needs_handler(menu_item("Copy", "test::Copy", MenuRole::Copy))}}});
    window->press("f10");
    window->press("down");
    ASSERT_TRUE(window->find("menu-panel"));
    // Reads the state from the drawn tree and does not check for null, so the panel must be open
    // and the id present.
    const auto disabled = [&](const char* id) {
        return window->find(id)->interactivity_if_any()->accessible.disabled;
    };
    EXPECT_FALSE(disabled("menu-item-0-0"));
    EXPECT_TRUE(disabled("menu-item-0-1"));
    EXPECT_TRUE(disabled("menu-item-0-2"));
    EXPECT_FALSE(disabled("menu-item-0-3"));  // the focused field handles copy
    window->press("down");                    // over both disabled items to "Copy"
    EXPECT_EQ(bar->open_item(), 3u);
    // Hovering a disabled item leaves the open item where it was, at 3.
    window->hover("menu-item-0-1");
    EXPECT_EQ(bar->open_item(), 3u);
    // The click is swallowed: it runs nothing and, unlike a click on an enabled item, leaves the
    // bar open.
    window->click("menu-item-0-2");
    EXPECT_TRUE(bar->is_shown());
    EXPECT_TRUE(global.empty());

    can_check = true;
    // The condition is read again for the new frame; without a redraw the item in the tree would
    // still be marked disabled.
    window->window().notify();
    window->draw();
    EXPECT_FALSE(disabled("menu-item-0-2"));
    window->click("menu-item-0-2");
    EXPECT_EQ(global, std::vector<std::string>{"test::Check"});
}

TEST_F(MenuFixture, NewMenusShowAtOnce) {
    window->press("f10");
    // The menus change while the bar is shown and the test does not notify the window, so the draw
    // alone has to bring in the new title.
    set_app_menus(sample_menus("Archivio"));
    window->draw();
    auto* title = window->find("menu-bar-title-1");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->interactivity_if_any()->accessible_name, "Archivio");
    EXPECT_EQ(title->interactivity_if_any()->role, AccessibleRole::MenuItem);
}

}  // namespace

namespace {

TEST_F(MenuFixture, OpenMenuPictureForReview) {
    window->press("f10");
    window->press("down");
    // Creates the folder and its parents, since saving a picture does not. The test checks that
    // the file could be written, not what it looks like.
    QDir().mkpath(QUI_ARTEFACT_DIR);
    EXPECT_TRUE(window->save_png(QUI_ARTEFACT_DIR "/menu_bar_open.png", 2.0));
}

}  // namespace
