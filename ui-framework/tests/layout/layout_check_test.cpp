// The layout check over small frames that show each fault it looks for, and
// the same frames mended.
#include "qui/div.h"
#include "qui/layout_check.h"
#include "qui/overlay.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::LayoutFault;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

using Kind = LayoutFault::Kind;

// Builds the frame in a real test window, runs the layout check on it and returns the kinds in the
// order the check reports them. The frame sits inside 20 px of padding, so the default 300 by 200
// window leaves it 260 by 160. Font and size are set on the outer div and inherited, which keeps
// glyph widths the same from one machine to the next.
std::vector<Kind> kinds_in(const std::function<AnyElement()>& frame, QSize size = {300, 200}) {
    const QString family = qui::testing::font_family_from(QUILLERY_TEST_FONT);
    TestWindow t(view_of([&](Window&) { return into_element(div().size_full().p(20).font_family(family).text_size(14).child(frame())); }),
                 size);
    std::vector<Kind> kinds;
    // Only the kind is kept. The callers compare whole vectors, so both the number of faults and
    // their order matter.
    for (const LayoutFault& f : qui::testing::check_layout(t.window())) kinds.push_back(f.kind);
    return kinds;
}

// A text that lays out only the first half of what it holds.
class HalfLaidOutText final : public Text {
public:
    // The base class gets a copy of the full text, so the argument is still whole when the half is
    // taken. "Ordered items arrive on Thursday" has 32 characters, which leaves "Ordered items ar"
    // in half_.
    explicit HalfLaidOutText(QString text) : Text(text), half_(text.left(text.size() / 2)) {}
    // Null until after_layout has run. The pointer leads into shape_, so it must not outlive the
    // element.
    const ShapedText* shaped() const override { return shape_ ? &*shape_ : nullptr; }
    // Replaces what the check sees as laid out: the base class does its own work on the full text,
    // then the half is shaped in the same style and handed out by shaped().
    void after_layout(LayoutPass& pass) override {
        Text::after_layout(pass);
        shape_ = ShapedText::shape(half_, text_style(), {}, {});
    }

private:
    QString half_;
    std::optional<ShapedText> shape_;
};

// Lines ending in numbers, then a stretch long enough without a break
// opportunity that the text is laid out in measured lines.
QString lines_ending_in_numbers() { return "Total 12\nOrder 30-118274\nThe rest " + QString(210, 'i'); }

// Runs a table of frames through kinds_in. A faulty frame is followed by one or more close
// variants with an empty list, so the check is held to both finding the fault and staying quiet
// without it.
TEST(LayoutCheck, FindsEachFaultAndNothingInItsMendedFrame) {
    struct Case {
        const char* name;
        std::function<AnyElement()> frame;
        std::vector<Kind> expected;
    };
    // Stacks two texts under one line height. At 1.25 px both line boxes are far too short for 14
    // px glyphs, and the second text starts 1.25 px below the first, hence two ShortLineBox and
    // one OverlappingText. A factor of 1.3 gives 14 * 1.3 = 18.2 px, which is room enough.
    const auto two_lines = [](LineHeight line) {
        return into_element(div().flex_col().line_height(line).child(text("Name")).child(text("name@example.com")));
    };
    // Puts twelve rows of 30 px, 360 px in all, into a scroller 150 px tall. With keep_content the
    // column stays as tall as its rows; without it the column shrinks to the viewport and the rows
    // stick out of it, so the last of them can't be scrolled to.
    const auto rows = [](bool keep_content) {
        auto column = div().flex_col();
        // min_h(0) is needed beside flex_1, since a flex item otherwise won't shrink below its
        // content. The setters are called on an rvalue but change column itself, which is why it
        // can still be used afterwards.
        if (!keep_content) std::move(column).flex_1().min_h(0);  // squeezed into the viewport
        for (int i = 0; i < 12; ++i) std::move(column).child(div().h(30).flex_shrink_0().child(text("Row")));
        return into_element(div().id("scroller").flex_col().h(150).overflow_y_scroll().child(std::move(column)));
    };
    // Some of the frames borrow two_lines and rows by reference, so the table can only be used
    // inside this test.
    const Case cases[] = {
        {"a line height of a pixel and a bit", [&] { return two_lines(LineHeight::px(1.25)); },
         {Kind::ShortLineBox, Kind::ShortLineBox, Kind::OverlappingText}},
        {"the same as a multiple of the font size", [&] { return two_lines(LineHeight::factor(1.3)); }, {}},
        {"a badge laid over a title",
         [] {
             // The badge is absolute, so it takes no room in the flow and lands 20 px into the
             // title, on top of its letters. It has no background that would hide them.
             return into_element(div().relative().w(200).child(text("A long title")).child(
                 div().absolute().top(0).left(20).child(text("New"))));
         },
         {Kind::OverlappingText}},
        {"the badge on a surface of its own",
         [] {
             // Same place as before, but the opaque background covers the title beneath the badge,
             // so the two texts no longer show through each other.
             return into_element(div().relative().w(200).child(text("A long title")).child(
                 div().absolute().top(0).left(20).bg(rgb(0xffffff)).child(text("New"))));
         },
         {}},
        {"a menu overlay over the page",
         [] {
             // The menu starts at the same corner as the page text. Being deferred and having a
             // background, it counts as a layer above the page and not as overlapping text.
             return into_element(div().relative().w(200).child(text("Page text under a menu")).child(deferred(
                 div().absolute().top(0).left(0).w(120).h(60).bg(rgb(0xffffff)).child(text("Menu item")))));
         },
         {}},
        {"text cut by a box that hides its overflow",
         [] { return into_element(div().w(60).overflow_hidden().child(text("A sentence that does not fit").whitespace_nowrap())); },
         {Kind::ClippedText}},
        {"the same text ellipsised", [] { return into_element(div().w(60).flex_col().child(text("A sentence that does not fit").truncate())); }, {}},
        {"a scroll container whose content was squeezed", [&] { return rows(false); }, {Kind::UnreachableScrollEnd}},
        {"a scroll container that keeps its content", [&] { return rows(true); }, {}},
        {"a text that lays out half of itself",
         [] { return AnyElement(std::make_unique<HalfLaidOutText>("Ordered items arrive on Thursday")); },
         {Kind::LostText}},
        {"a long text of lines ending in numbers",
         [] { return into_element(div().w(260).flex_col().child(text(lines_ending_in_numbers()))); }, {}},
        {"the same clamped to two lines on purpose",
         [] { return into_element(div().w(260).flex_col().child(text(lines_ending_in_numbers()).line_clamp(2))); },
         {}},
    };
    // EXPECT lets the remaining cases run after a failure, and the name tells which frame it was.
    for (const Case& c : cases) EXPECT_EQ(kinds_in(c.frame), c.expected) << c.name;
}

// The factor is set once on the parent and has to be inherited as a factor. Were it turned into
// pixels there, the title would get the parent's 21 px for its 28 px glyphs.
TEST(LayoutCheck, FactorLineHeightScalesWithEachTextsOwnSize) {
    const QString family = qui::testing::font_family_from(QUILLERY_TEST_FONT);
    TestWindow t(view_of([&](Window&) {
        return into_element(div().flex_col().font_family(family).text_size(14).line_height(LineHeight::factor(1.5))
                                .child(text("Body").id("body"))
                                .child(text("Title").id("title").text_size(28)));
    }));
    // 14 * 1.5 = 21 for the body, 28 * 1.5 = 42 for the title, one line in each.
    EXPECT_DOUBLE_EQ(t.bounds("body")->height(), 21);
    EXPECT_DOUBLE_EQ(t.bounds("title")->height(), 42);
    // The message runs the check a second time, but gtest evaluates it only when the expectation
    // fails.
    EXPECT_TRUE(qui::testing::check_layout(t.window()).empty()) << qui::testing::describe(qui::testing::check_layout(t.window()));
}

}  // namespace

namespace {

// Twelve rows of 30 px in a container 150 px tall, with a 200 px wide frame
// around it that the case shapes.
std::vector<std::string> bar_faults(const std::function<AnyElement(AnyElement)>& frame) {
    // The rows are 360 px tall, so 210 px remain to scroll. flex_shrink_0 on the list keeps it 200
    // px wide even in a narrower frame, so that its right edge, where the thumb is, can really be
    // cut off.
    const auto rows = [] {
        auto list = div().id("scroller").w(200).h(150).flex_col().flex_shrink_0().overflow_y_scroll();
        for (int i = 0; i < 12; ++i) std::move(list).child(div().h(30).flex_shrink_0());
        return into_element(std::move(list));
    };
    TestWindow t(view_of([&](Window&) { return into_element(div().size_full().p(20).child(frame(rows()))); }), {300, 200});
    std::vector<std::string> faults;
    for (const LayoutFault& f : qui::testing::check_scroll_bars(t.window())) {
        // The kind is checked here so that the callers need to compare only the place and reason
        // in where.
        EXPECT_EQ(f.kind, Kind::MissingScrollBar);
        faults.push_back(f.where);
    }
    // Has to come after the check, which must not leave the list hovered when it is done.
    EXPECT_FALSE(t.window().is_hovered(t.find("scroller")->global_id())) << "the pointer is left outside";
    return faults;
}

// Passes the same list through different frames. The expected strings name the scroller's id, its
// axis and the reason the thumb can't be reached.
TEST(LayoutCheck, EveryContainerThatScrollsShowsAThumbAPressReaches) {
    struct Case {
        const char* name;
        std::function<AnyElement(AnyElement)> frame;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a list that scrolls", [](AnyElement list) { return list; }, {}},
        {"a strip laid over its right edge",
         [](AnyElement list) {
             // The strip is added after the list and is as tall as it is, so a press on the thumb
             // would land on the strip.
             return into_element(div().relative().child(std::move(list)).child(
                 div().id("strip").absolute().top(0).right(0).w(16).h(150)));
         },
         {"scroller (vertical) thumb under something else"}},
        {"a frame that cuts off its right edge",
         [](AnyElement list) { return into_element(div().w(150).overflow_hidden().child(std::move(list))); },
         {"scroller (vertical) thumb outside what shows"}},
        {"a backdrop over all of it: nothing to press",
         [](AnyElement list) {
             // The backdrop has the exact size of the list. With the whole list covered, not just
             // its thumb, no missing bar is reported.
             return into_element(div().relative().child(std::move(list)).child(
                 div().id("backdrop").absolute().top(0).left(0).w(200).h(150)));
         },
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(bar_faults(c.frame), c.expected) << c.name;
}

}  // namespace

namespace {

TEST(LayoutCheck, EveryControlTheKeyboardFocusesDrawsItsRing) {
    // Does nothing when called. Having a click handler is what makes these divs controls that the
    // keyboard can focus.
    const auto press = [](const ClickEvent&, Window&) {};
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().p(20).flex_col().gap(10)
                                .child(div().id("shown").w(60).h(20).on_click(press))
                                .child(div().id("sliver").w(0).h(20).on_click(press))
                                .child(div().id("after").w(60).h(20).on_click(press)));
    }), {200, 200});
    std::vector<std::string> faults;
    for (const LayoutFault& f : qui::testing::check_focus_rings(t.window())) {
        EXPECT_EQ(f.kind, Kind::MissingFocusRing);
        faults.push_back(f.where);
    }
    // The sliver is 0 px wide and has no area to draw a ring around. Comparing the whole vector
    // also proves that the controls before and after it do draw theirs.
    EXPECT_EQ(faults, std::vector<std::string>{"sliver draws no ring"});
}

}  // namespace
