/*
 * Checks the geometry, colours, hover, press and click routing of the button widgets. A test hands
 * a render callback to ThemedWidget, which installs a light or dark theme and draws the first
 * frame, and then reads elements back by id. Hover, press and changed captured state are followed
 * by a draw() before the result is read, and elements are fetched again so that the values come
 * from the newest frame. The colours expected come either from the installed theme or from one
 * built with the same arguments.
 */
#include "ui/button.h"

#include "qui/window.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

// The items_start() call lets the widget keep its own width instead of being stretched across the
// frame, which the exact size checks below depend on.
qui::AnyElement framed(qui::AnyElement inner) {
    return qui::into_element(qui::div().id("frame").w(240).p(10).flex_col().items_start().child(std::move(inner)));
}

// Calls make on each render rather than once, so a callback that captures test variables by
// reference shows their new values on the next render. Callers have to spell out B, because a
// lambda argument cannot be used to deduce the type inside std::function.
template <class B>
std::function<qui::AnyElement(qui::Window&)> show(std::function<B()> make) {
    return [make](qui::Window& w) { return framed(make().render(w)); };
}

// The parameter is the dark flag. Each test builds its own ThemedWidget from it, since the render
// callbacks differ.
class Buttons : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

TEST_P(Buttons, SizesSetHeightPaddingRadiusAndFont) {
    struct Case { ButtonSize size; double height, padding, radius, font; };
    // Small, for example, must come out 2 * 12 + 2 = 26 wide and 32 high, and Large 2 * 20 + 2 =
    // 42 wide and 44 high.
    for (const Case& c : {Case{ButtonSize::Small, 32, 12, 12, 13}, Case{ButtonSize::Medium, 38, 16, 14, 14},
                          Case{ButtonSize::Large, 44, 20, 14, 15}}) {
        // The callback holds a reference to c, which is fine because the window is destroyed at
        // the end of the same iteration.
        ThemedWidget w(dark(), show<Button>([&] { return Button("b", ButtonVariant::Secondary, c.size); }));
        qui::Element& b = w.element("b");
        // With neither label nor icons the button is just its padding.
        EXPECT_EQ(b.bounds().size(), QSizeF(2 * c.padding + 2, c.height)) << int(c.size);
        EXPECT_DOUBLE_EQ(b.style().radii.top_left, c.radius);
        EXPECT_DOUBLE_EQ(b.text_style().font_size, c.font);
        EXPECT_EQ(b.text_style().font_weight, 480);
    }
}

// Takes one window through both states. The callback captures disabled and clicks by reference, so
// flipping the flag later changes the same button without building a second window.
TEST_P(Buttons, PrimaryHoversDarkerAndDisabledTurnsGreyWithoutShadows) {
    bool disabled = false;
    int clicks = 0;
    ThemedWidget w(dark(), show<Button>([&] {
        return Button("b", ButtonVariant::Primary, ButtonSize::Medium)
            .with_label("Invia")
            .with_tooltip("Invia il messaggio")
            .set_disabled(disabled)
            .on_click([&](const qui::ClickEvent&, qui::Window&) { ++clicks; });
    }));
    // Read only after the widget exists, because its constructor is what installs the theme under
    // test.
    const Theme& theme = current_theme();
    EXPECT_EQ(w.element("b").style().background, theme.accent_600);
    EXPECT_EQ(w.element("b").text_style().color, theme.white);
    EXPECT_EQ(w.element("b").style().shadows.size(), 2u);
    w.window().hover("b");
    w.window().draw();
    EXPECT_EQ(w.element("b").style().background, theme.accent_800);
    w.keep_png(std::string("button_primary_hover_") + appearance_name(dark()));
    w.window().click("b");
    EXPECT_EQ(clicks, 1);

    disabled = true;
    // The flag is a plain local that the window cannot observe, so a notification precedes the
    // draw to have the button rendered again as disabled.
    w.window().window().notify();
    w.window().draw();
    // Hovering again before the checks shows that the grey background also holds under the
    // pointer, where the enabled button turned accent_800.
    w.window().hover("b");
    w.window().draw();
    qui::Element& b = w.element("b");
    EXPECT_EQ(b.style().background, theme.neutral_grey);
    EXPECT_TRUE(b.style().shadows.empty());
    EXPECT_DOUBLE_EQ(b.style().opacity, 1);
    EXPECT_FALSE(b.style().cursor.has_value());
    w.window().click("b");
    EXPECT_EQ(clicks, 1);
    // Stops the test here on null, since the next line dereferences the pointer. A disabled button
    // ignores clicks but still carries its tooltip.
    ASSERT_NE(w.element("b").interactivity_if_any(), nullptr);
    EXPECT_TRUE(bool(w.element("b").interactivity_if_any()->tooltip));
    w.keep_png(std::string("button_primary_disabled_") + appearance_name(dark()));
}

TEST_P(Buttons, SecondaryGhostAndDangerLooks) {
    // Built with the same arguments the fixture passes to build_theme, so the colours match the
    // installed theme. Being a separate copy, it serves all three blocks, although each widget
    // puts the previous theme back when its block ends.
    const Theme theme = build_theme(dark(), 0);
    const qui::Hsla faint = dark() ? qui::white().with_alpha(0.16f) : theme.ink.alpha_mul(0.16f);
    {
        ThemedWidget w(dark(), show<Button>([] { return Button("b", ButtonVariant::Secondary, ButtonSize::Small).with_label("Annulla"); }));
        qui::Element& b = w.element("b");
        EXPECT_EQ(b.style().background, dark() ? theme.surface_subtle : theme.surface);
        EXPECT_EQ(b.style().border_color, faint);
        // An assertion rather than an expectation, because the next line indexes the first shadow.
        ASSERT_EQ(b.style().shadows.size(), 1u);
        EXPECT_EQ(b.style().shadows[0].color, theme.ink.alpha_mul(0.14f));
        w.window().hover("b");
        w.window().draw();
        EXPECT_EQ(w.element("b").text_style().color, theme.accent);
        w.keep_png(std::string("button_secondary_hover_") + appearance_name(dark()));
    }
    {
        ThemedWidget w(dark(), show<Button>([] { return Button("b", ButtonVariant::Ghost, ButtonSize::Small).with_label("Altro"); }));
        // At rest a ghost button has no background at all, not a transparent one, so the optional
        // is empty. Hovering gives it a faint fill.
        EXPECT_FALSE(w.element("b").style().background.has_value());
        w.window().hover("b");
        w.window().draw();
        EXPECT_EQ(w.element("b").style().background, dark() ? qui::white().with_alpha(0.07f) : theme.ink.alpha_mul(0.06f));
    }
    {
        ThemedWidget w(dark(), show<Button>([] {
            return Button("b", ButtonVariant::Danger, ButtonSize::Small).with_label("Elimina").set_disabled(true);
        }));
        qui::Element& b = w.element("b");
        // A disabled danger button keeps its own colours and fades to 0.48, unlike the disabled
        // primary, which turns grey at full opacity.
        EXPECT_EQ(b.style().background, theme.danger_soft);
        EXPECT_EQ(b.text_style().color, theme.danger);
        EXPECT_DOUBLE_EQ(b.style().opacity, 0.48);
        w.keep_png(std::string("button_danger_disabled_") + appearance_name(dark()));
    }
}

TEST_P(Buttons, SelectedTintsOnlySecondaryAndGhost) {
    const Theme theme = build_theme(dark(), 0);
    struct Case { ButtonVariant variant; qui::Hsla expected; };
    // All four variants are rendered as selected. Secondary and Ghost must take the accent as text
    // colour, while Primary stays white and Danger stays in the danger colour.
    for (const Case& c : {Case{ButtonVariant::Primary, theme.white}, Case{ButtonVariant::Secondary, theme.accent},
                          Case{ButtonVariant::Ghost, theme.accent}, Case{ButtonVariant::Danger, theme.danger}}) {
        ThemedWidget w(dark(), show<Button>([&] {
            return Button("b", c.variant, ButtonSize::Medium).with_label("Posta").set_selected(true);
        }));
        EXPECT_EQ(w.element("b").text_style().color, c.expected) << int(c.variant);
    }
}

TEST_P(Buttons, PressedButtonIsDrawnLowerInPlace) {
    ThemedWidget w(dark(), show<Button>([] { return Button("b", ButtonVariant::Primary, ButtonSize::Medium).with_label("Ok"); }));
    // Copied by value, so the resting position remains available after the pressed frame is drawn.
    const QRectF before = w.element("b").bounds();
    // Only the press is sent, so the next draw catches the button while it is held down. The top
    // moves by 1.5 and the height stays equal, which means the button is shifted and not squeezed.
    w.window().mouse_down_at(w.window().centre_of("b"));
    w.window().draw();
    EXPECT_DOUBLE_EQ(w.element("b").bounds().top(), before.top() + 1.5);
    EXPECT_DOUBLE_EQ(w.element("b").bounds().height(), before.height());
    w.window().mouse_up_at(w.window().centre_of("b"));
}

TEST_P(Buttons, FullWidthAlignStartFillsTheParentFromTheLeadingEdge) {
    // Builds its own frame, without the items_start() of framed. The frame is 240 wide with 10 of
    // padding on both sides, so a full-width button must measure 240 - 2 * 10 = 220.
    ThemedWidget w(dark(), [](qui::Window& win) {
        return qui::into_element(qui::div().id("frame").w(240).p(10).flex_col().child(
            Button("b", ButtonVariant::Ghost, ButtonSize::Medium).with_label("Impostazioni").set_full_width(true).set_align_start(true).render(win)));
    });
    qui::Element& b = w.element("b");
    EXPECT_DOUBLE_EQ(b.bounds().width(), 220);
    qui::Element& label = *b.child_elements().front();
    // The label begins 16 from the left edge, the horizontal padding of Medium, instead of sitting
    // centred in the 220.
    EXPECT_DOUBLE_EQ(label.bounds().left(), b.bounds().left() + 16);
}

TEST_P(Buttons, IconButtonTurnsFromSecondaryToTextOnHover) {
    const Theme theme = build_theme(dark(), 0);
    ThemedWidget w(dark(), show<IconButton>([] { return IconButton{.icon = "xmark", .id = "ib", .size = 28, .icon_size = 14}; }));
    EXPECT_EQ(w.element("ib").bounds().size(), QSizeF(28, 28));
    EXPECT_EQ(w.element("ib").text_style().color, theme.text_secondary);
    w.window().hover("ib");
    w.window().draw();
    EXPECT_EQ(w.element("ib").text_style().color, theme.text);
}

TEST_P(Buttons, SquareButtonHoverOnlyWhenInactive) {
    const Theme theme = build_theme(dark(), 0);
    // The background is read before hovering and the text colour after it. An active button keeps
    // its white text under the pointer, an idle one turns to the accent.
    for (bool active : {true, false}) {
        ThemedWidget w(dark(), show<SquareButton>([&] { return SquareButton{.id = "sq", .icon = "pencil", .active = active}; }));
        EXPECT_EQ(w.element("sq").bounds().size(), QSizeF(38, 38));
        EXPECT_EQ(w.element("sq").style().background, active ? theme.accent_600 : theme.surface);
        w.window().hover("sq");
        w.window().draw();
        EXPECT_EQ(w.element("sq").text_style().color, active ? theme.white : theme.accent);
        w.keep_png(std::string("square_button_") + (active ? "active_" : "idle_") + appearance_name(dark()));
    }
}

// Puts two clickable children in a clickable row. Each click must reach the child's handler and go
// no further, so the row's counter stays at zero.
TEST(ButtonClicks, StayWithTheButtonInsideAClickableRow) {
    int row = 0, button = 0, icon_button = 0;
    ThemedWidget w(false, [&](qui::Window& win) {
        return qui::into_element(qui::div().id("row").p(10).gap(8)
            .on_click([&](const qui::ClickEvent&, qui::Window&) { ++row; })
            .child(Button("b", ButtonVariant::Ghost, ButtonSize::Small).with_label("Apri")
                       .on_click([&](const qui::ClickEvent&, qui::Window&) { ++button; }).render(win))
            .child(IconButton{.on_click = [&](const qui::ClickEvent&, qui::Window&) { ++icon_button; }, .icon = "xmark", .id = "ib"}.render(win)));
    });
    w.window().click("b");
    w.window().click("ib");
    EXPECT_EQ(button, 1);
    EXPECT_EQ(icon_button, 1);
    EXPECT_EQ(row, 0);
}

// Runs every Buttons test once per theme. The suffix "light" or "dark" is also what keeps the PNG
// names of the two runs apart.
INSTANTIATE_TEST_SUITE_P(Appearance, Buttons, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

}  // namespace
}  // namespace quillery::test
