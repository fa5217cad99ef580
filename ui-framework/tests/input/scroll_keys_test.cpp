// The scroll keys move the container the focus is in (before the bindings
// of contexts around it), one inside the focused element, or the one under
// the pointer; what they scroll away hands the focus to what is in view.
#include "qui/app.h"
#include "qui/div.h"
#include "qui/inline_part.h"
#include "qui/keymap.h"
#include "qui/layout.h"
#include "qui/text.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace scroll_keys_test {

void nothing(const ClickEvent&, Window&) {}

std::string focused_id(TestWindow& t) {
    const Element* e = t.window().focused_element();
    return e ? e->element_id() : std::string();
}

class ScrollKeys : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        Keymap& map = App::get().keymap();
        map.clear();
        // As a mail program binds Down to the next message from anywhere in it.
        ASSERT_TRUE(map.bind("down", "app::Next", "App"));
        ASSERT_TRUE(map.bind("end", "list::Last", "List"));
        App::get().on_action("app::Next", [this](const Action&, Window&) { ++next; });
    }
    void TearDown() override { App::get().keymap().clear(); }
    int next = 0;
};

// A page with a mail body that scrolls (100 px of 1000, a link at its top and
// buttons down it) and a message column whose rows scroll inside it.
struct Page {
    ScrollHandle body, rows;
    FocusHandle field, own;
    std::shared_ptr<std::vector<InlinePart>> links = std::make_shared<std::vector<InlinePart>>(
        std::vector<InlinePart>{{"link", AccessibleRole::Link, 5, 9, [](Window&) {}, {}}});

    // As a long mail builds only what is near its view: the link's block goes once scrolled far.
    bool windowed = false;
    // As a mail a reader lets the keyboard reach even without links.
    bool body_is_stop = false;

    AnyElement render() {
        const bool built = !windowed || body.offset().y() < 200;
        Div doc = div().id("doc").flex_col().key_context("Document").flex_shrink_0()
                      .child(built ? into_element(div().w(300).child(text("Read link first").id("words").inline_parts(links)))
                                   : into_element(div().h(17)))
                      .child(div().id("next").w(60).h(20).on_click(nothing));
        Div mail = div().id("body").flex_col().w(300).h(100).overflow_y_scroll().track_scroll(body)
                       .child(std::move(doc))
                       .child(div().h(300).flex_shrink_0());
        if (body_is_stop) std::move(mail).focusable();
        for (int i = 0; i < 4; ++i) std::move(mail).child(div().id("b" + std::to_string(i)).w(60).h(20).flex_shrink_0().on_click(nothing));
        std::move(mail).child(div().h(600).flex_shrink_0());
        Div list = div().id("rows").flex_col().h(60).overflow_y_scroll().track_scroll(rows).child(div().h(400).flex_shrink_0());
        return into_element(div().size_full().flex_col().key_context("App").track_focus(own)
                                .child(div().id("top").w(60).h(20).on_click(nothing))
                                .child(std::move(mail))
                                .child(div().id("column").flex_col().w(300).h(60).focusable().key_context("List")
                                           .on_action("list::Last", [](const Action&, Window&) {})
                                           .child(std::move(list))));
    }
};

TEST_F(ScrollKeys, TheKeysScrollTheMailAroundTheFocusedLink) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }), QSize(400, 400));
    t.press("tab");
    t.press("tab");
    ASSERT_NE(t.window().focused_part(), nullptr) << "the link";
    const double most = page.body.max_offset().y();
    struct Step {
        const char* key;
        double offset;
    };
    const Step steps[] = {{"down", 40}, {"up", 0},        {"pagedown", 90}, {"space", 180}, {"shift-space", 90},
                          {"pageup", 0}, {"end", most},  {"home", 0},      {"ctrl-end", most}, {"ctrl-home", 0}};
    for (const Step& step : steps) {
        t.press(step.key);
        EXPECT_DOUBLE_EQ(page.body.offset().y(), step.offset) << step.key;
    }
    EXPECT_EQ(next, 0) << "Down in the mail reached the page's binding";
}

TEST_F(ScrollKeys, AFocusTheKeysScrollAwayStaysWithTheMailAndTabGoesOnFromItsView) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }), QSize(400, 400));
    t.press("tab");
    t.press("tab");
    t.press("pagedown");
    EXPECT_EQ(focused_id(t), "body");
    EXPECT_FALSE(t.window().focus_ring()) << "the mail is no stop of its own here";
    t.press("pagedown");
    t.press("pagedown");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 270);
    t.press("tab");
    EXPECT_EQ(focused_id(t), "b0") << "Tab goes on from what the mail shows, not from its top";
    t.press("pagedown");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 360);
    EXPECT_EQ(focused_id(t), "body");
    t.press("space");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 450) << "Space pages on rather than pressing a control in view";
    t.press("shift-tab");
    EXPECT_EQ(focused_id(t), "b3") << "the last stop above the view's bottom";
    t.press("end");
    t.press("tab");
    EXPECT_EQ(focused_id(t), "column") << "past the mail's last stop";
    t.press("shift-tab");
    ASSERT_EQ(focused_id(t), "b3");
    t.press("home");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 0);
    t.press("tab");
    EXPECT_EQ(t.window().focused_part(), &(*page.links)[0]) << "the first stop in view";
}

TEST_F(ScrollKeys, AFocusWhoseBlockIsNoLongerBuiltStaysWithTheMail) {
    Page page;
    page.windowed = true;
    TestWindow t(view_of([&](Window&) { return page.render(); }), QSize(400, 400));
    t.press("tab");
    t.press("tab");
    ASSERT_NE(t.window().focused_part(), nullptr);
    t.press("end");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), page.body.max_offset().y()) << "the mail was scrolled back to the link";
    EXPECT_EQ(focused_id(t), "body");
}

TEST_F(ScrollKeys, AMailThatIsAStopGoesOnFromWhatItShowsAndBackBeforeItself) {
    Page page;
    page.body_is_stop = true;
    TestWindow t(view_of([&](Window&) { return page.render(); }), QSize(400, 400));
    t.press("tab");
    t.press("tab");
    ASSERT_EQ(focused_id(t), "body");
    for (const char* key : {"pagedown", "pagedown", "pagedown"}) t.press(key);
    t.press("tab");
    EXPECT_EQ(focused_id(t), "b0");
    t.press("end");
    ASSERT_EQ(focused_id(t), "body");
    t.press("shift-tab");
    EXPECT_EQ(focused_id(t), "top") << "its insides come after it";
}

TEST_F(ScrollKeys, BindingsInsideAndContainersInsideTheFocusOrUnderThePointer) {
    Page page;
    TestWindow t(view_of([&](Window&) { return page.render(); }), QSize(400, 400));
    t.render();
    // The focused column: its binding for End wins, Down moves the selection, PageDown scrolls its rows.
    t.window().focus_by_keyboard(t.window().focus_handle_of(*t.find("column")));
    t.press("end");
    t.press("down");
    EXPECT_DOUBLE_EQ(page.rows.offset().y(), 0);
    EXPECT_EQ(next, 1);
    t.press("pagedown");
    EXPECT_DOUBLE_EQ(page.rows.offset().y(), 54);

    // The page's own focus is no control: the container under the pointer scrolls, not the first inside.
    t.window().focus(page.own);
    t.move_to(t.centre_of("rows"));
    t.press("pagedown");
    EXPECT_DOUBLE_EQ(page.rows.offset().y(), 108);
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 0);

    // Nothing focused: what is under the pointer scrolls.
    t.window().blur();
    t.move_to(t.centre_of("top"));
    t.press("pagedown");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 0);
    t.move_to(t.centre_of("body"));
    t.press("pagedown");
    EXPECT_DOUBLE_EQ(page.body.offset().y(), 90);
    t.press("down");
    EXPECT_EQ(next, 2) << "a binding comes before the container under the pointer";
}

}  // namespace scroll_keys_test
