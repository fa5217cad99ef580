/*
 * Checks three layers of form input: a bare frame that accepts any content, a box that puts a text
 * input into that frame, and a form row that stacks a caption, the box and an optional hint. Each
 * test renders its element in the same narrow column, so expected widths follow from that column's
 * size. The frame's border and shadow depend on whether the input has the focus, which the tests
 * change by clicking and blurring. The frame and focus tests run in both appearances, the other
 * two in light only.
 */
#include "input/form_field.h"
#include "input/text_field.h"

#include "qui/text.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

TextInputHandle new_input(std::string placeholder = "Nome") {
    return qui::make_entity<TextInput>(TextInputOptions{.placeholder = std::move(placeholder)});
}

// The 280 wide column has a padding of 10 on each side, which leaves 260 for the element under
// test.
qui::AnyElement column(qui::AnyElement inner) {
    return qui::into_element(qui::div().id("column").flex_col().w(280).p(10).child(std::move(inner)));
}

class TextFields : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

TEST_P(TextFields, FrameHasItsMinimumOrFixedHeightWhateverTheContent) {
    struct Case {
        std::optional<double> fixed;
        double content;
        double height;
    };
    const TextInputHandle input = new_input();
    // Without a fixed height the frame is at least 36 high and grows with its content: 60 plus a
    // border of 1 above and below gives 62. A fixed height of 30 holds even when the content is 60
    // high.
    for (const Case& c : {Case{std::nullopt, 10, 36}, Case{std::nullopt, 60, 62}, Case{30, 10, 30}, Case{30, 60, 30}}) {
        ThemedWidget w(dark(), [&](qui::Window& window) {
            return column(qui::into_element(text_field(window, input, c.fixed).id("f").child(qui::div().w(20).h(c.content))));
        });
        qui::Element& frame = w.element("f");
        EXPECT_DOUBLE_EQ(frame.bounds().height(), c.height) << c.content;
        EXPECT_DOUBLE_EQ(frame.bounds().width(), 280 - 20);
        EXPECT_DOUBLE_EQ(frame.style().padding.left, 11);
        EXPECT_DOUBLE_EQ(frame.style().padding.right, 11);
        EXPECT_DOUBLE_EQ(frame.style().padding.top, 0);
    }
}

TEST_P(TextFields, FocusSwitchesTheBorderToTheAccentAndAddsTheRing) {
    const TextInputHandle input = new_input();
    ThemedWidget w(dark(), [&](qui::Window& window) { return column(qui::into_element(input_box(window, input).id("f"))); });
    const Theme& theme = current_theme();
    // Fetches the element anew on each call, since the style to check is the one from the latest
    // frame. The lambda returns nothing, which the ASSERT macro inside it requires; a failed
    // ASSERT there leaves the lambda, not the whole test.
    const auto check_frame = [&](bool focused) {
        const qui::Style& style = w.element("f").style();
        EXPECT_EQ(style.background, theme.surface);
        EXPECT_DOUBLE_EQ(style.border_widths.top, 1);
        EXPECT_DOUBLE_EQ(style.radii.bottom_left, 12);
        EXPECT_EQ(style.border_color, focused ? theme.accent.alpha_mul(0.8f) : theme.border_strong);
        if (!focused) {
            // The ring must disappear entirely without focus, not just turn transparent.
            EXPECT_TRUE(style.shadows.empty());
            return;
        }
        // The ring is a single sharp shadow: a spread of 3 with no blur draws an even band around
        // the box, so it takes no room in the layout.
        ASSERT_EQ(style.shadows.size(), 1u);
        const qui::BoxShadow& ring = style.shadows.front();
        EXPECT_EQ(ring.color, theme.accent.alpha_mul(0.18f));
        EXPECT_DOUBLE_EQ(ring.spread, 3);
        EXPECT_DOUBLE_EQ(ring.blur, 0);
        EXPECT_DOUBLE_EQ(ring.offset_x + ring.offset_y, 0);
        EXPECT_FALSE(ring.inset);
    };
    check_frame(false);
    w.keep_png(std::string("input_box_") + appearance_name(dark()));

    w.window().click("f");
    EXPECT_TRUE(input->focus_handle.is_focused(w.window().window())) << "a click on the box reaches the input";
    check_frame(true);
    w.keep_png(std::string("input_box_focused_") + appearance_name(dark()));

    w.window().window().blur();
    // The border and ring are chosen when the frame is drawn, so the loss of focus has to be
    // followed by a new draw before checking.
    w.window().draw();
    check_frame(false);
}

INSTANTIATE_TEST_SUITE_P(Appearance, TextFields, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

TEST(InputBox, HoldsOnlyTheInputStretchedOverTheFreeWidth) {
    const TextInputHandle input = new_input();
    ThemedWidget w(false, [&](qui::Window& window) { return column(qui::into_element(input_box(window, input, 30).id("f"))); });
    qui::Element& frame = w.element("f");
    ASSERT_EQ(frame.child_elements().size(), 1u);
    qui::Element& holder = *frame.child_elements().front();
    EXPECT_DOUBLE_EQ(holder.style().flex_grow, 1);
    EXPECT_DOUBLE_EQ(holder.style().flex_shrink, 1);
    // A zero basis with a zero minimum width lets the holder become narrower than its content, so
    // long text cannot push the frame wider.
    EXPECT_EQ(holder.style().flex_basis, qui::pct(0));
    EXPECT_EQ(holder.style().min_width, qui::px(0));
    // From the frame's 260, two borders of 1 and two paddings of 11 come off, leaving 236.
    EXPECT_DOUBLE_EQ(holder.bounds().width(), frame.bounds().width() - 2 - 22);
    EXPECT_DOUBLE_EQ(frame.bounds().height(), 30);
}

// Renders the row once without and once with a hint. A missing hint creates no element at all, so
// the row has two children instead of three and no empty gap at the bottom.
TEST(FormField, CaptionBoxAndOptionalHintSixPixelsApart) {
    const TextInputHandle input = new_input();
    for (const bool with_hint : {false, true}) {
        ThemedWidget w(false, [&](qui::Window& window) {
            std::optional<QString> hint;
            if (with_hint) hint = "Lascia vuoto per non cambiarla.";
            return column(qui::into_element(form_field(window, "Nuova password", hint, input).id("row")));
        });
        const Theme& theme = current_theme();
        qui::Element& row = w.element("row");
        const auto& children = row.child_elements();
        ASSERT_EQ(children.size(), with_hint ? 3u : 2u);
        // Allows the row to shrink below the width of its content when it shares a line with other
        // fields.
        EXPECT_EQ(row.style().min_width, qui::px(0));
        qui::Element& caption = *children[0];
        EXPECT_EQ(caption.text_style().font_weight, 480);
        EXPECT_EQ(caption.text_style().color, theme.text);
        EXPECT_DOUBLE_EQ(caption.text_style().font_size, 14) << "the caption size is inherited";
        qui::Element& box = *children[1];
        // Measures the gap between the edges with a small tolerance, since text heights need not
        // be whole pixels.
        EXPECT_NEAR(box.bounds().top() - caption.bounds().bottom(), 6, 1e-3);
        EXPECT_DOUBLE_EQ(box.bounds().height(), 36);
        if (with_hint) {
            qui::Element& hint = *children[2];
            EXPECT_NEAR(hint.bounds().top() - box.bounds().bottom(), 6, 1e-3);
            EXPECT_DOUBLE_EQ(hint.text_style().font_size, 13);
            EXPECT_EQ(hint.text_style().color, theme.text_secondary);
            w.keep_png("form_field_with_hint");
        }
    }
}

}  // namespace
}  // namespace quillery::test
