/*
 * Renders small widgets alone in a themed window and checks colours, sizes and child counts
 * against the theme. The parameterised tests run once in light and once in dark. Badges go through
 * framed(), which gives them a common id to look up. The segmented control is drawn from a value
 * its owner holds: clicks are only reported, and the selection pill moves when the owner changes
 * that value and redraws.
 */
#include "ui/badge.h"
#include "ui/segmented_control.h"

#include "qui/window.h"
#include "widget_fixture.h"

#include <chrono>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Aligning to the start keeps the badge at its natural width; stretched, it would fill the 280
// left inside the padding and the width checks would mean nothing.
qui::AnyElement framed(qui::Div inner) {
    return qui::into_element(qui::div().w(300).p(10).flex_col().items_start().child(std::move(inner).id("w")));
}

class Badges : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

TEST_P(Badges, LabelPillTintsByAppearanceAndTruncatesLongNames) {
    const qui::Hsla red = qui::rgb(0xe5484d);
    ThemedWidget w(dark(), [&](qui::Window&) {
        return framed(label_pill("Un nome di etichetta davvero molto lungo da tagliare", red));
    });
    const Theme& theme = current_theme();
    qui::Element& pill = w.element("w");
    // The tint is the label colour at low opacity, stronger in dark: 0.22 against 0.12.
    EXPECT_EQ(pill.style().background, red.alpha_mul(dark() ? 0.22f : 0.12f));
    EXPECT_EQ(pill.text_style().color, theme.text_secondary);
    // The long name would need more room, so a width of exactly 160 shows the cap at work.
    EXPECT_DOUBLE_EQ(pill.bounds().width(), 160);
    EXPECT_DOUBLE_EQ(pill.bounds().height(), 18);
    qui::Element& dot = *pill.child_elements().front();
    EXPECT_EQ(dot.bounds().size(), QSizeF(6, 6));
    EXPECT_EQ(dot.style().background, red);
    w.keep_png(std::string("label_pill_") + appearance_name(dark()));
}

TEST_P(Badges, StatusBadgeTakesTheToneColours) {
    // Built directly, because the table of expected colours is filled before any widget exists.
    const Theme theme = build_theme(dark(), 0);
    struct Case { Tone tone; qui::Hsla text, background; };
    for (const Case& c : {Case{Tone::Neutral, theme.text_secondary, theme.surface_subtle},
                          Case{Tone::Success, theme.success, theme.success_soft},
                          Case{Tone::Accent, theme.accent, theme.accent_soft},
                          Case{Tone::Warning, theme.warning, theme.warning_soft},
                          Case{Tone::Danger, theme.danger, theme.danger_soft},
                          Case{Tone::Teal, theme.teal, theme.teal_soft}}) {
        ThemedWidget w(dark(), [&](qui::Window&) { return framed(status_badge("In coda", c.tone)); });
        qui::Element& pill = w.element("w");
        EXPECT_EQ(pill.style().background, c.background) << int(c.tone);
        EXPECT_EQ(pill.text_style().color, c.text) << int(c.tone);
        EXPECT_DOUBLE_EQ(pill.bounds().height(), 20);
        // The label is the only child; the badge with an icon, below, has two.
        EXPECT_EQ(pill.child_elements().size(), 1u);
    }
    ThemedWidget w(dark(), [](qui::Window&) { return framed(status_badge("Errore", Tone::Danger, "exclamationmark.triangle")); });
    EXPECT_EQ(w.element("w").child_elements().size(), 2u);
    w.keep_png(std::string("status_badge_") + appearance_name(dark()));
}

TEST_P(Badges, AccountBadgeShowsAMutedNameBesideItsDot) {
    ThemedWidget w(dark(), [](qui::Window&) { return framed(account_badge("Lavoro", qui::rgb(0x30a46c))); });
    EXPECT_EQ(w.element("w").text_style().color, current_theme().text_muted);
    EXPECT_EQ(w.element("w").child_elements().front()->bounds().size(), QSizeF(6, 6));
}

enum class Sort { Due, Created, Title };

// Stands in for the owner of a segmented control. The render callback holds this, so the object
// must outlive the widget. It reads current on each render, and a click is only added to
// requested, never written back to current.
struct SegmentedFixture {
    Sort current = Sort::Created;
    std::vector<Sort> requested;
    std::function<qui::AnyElement(qui::Window&)> render() {
        return [this](qui::Window&) {
            return qui::into_element(qui::div().p(10).items_start().child(segmented_control<Sort>(
                "tasks-sort-segmented", current, {{Sort::Due, "Scadenza"}, {Sort::Created, "Creazione"}, {Sort::Title, "Titolo"}},
                [this](const Sort& s, qui::Window&) { requested.push_back(s); })));
        };
    }
};

TEST_P(Badges, SegmentedControlMarksTheCurrentOptionWithAPill) {
    SegmentedFixture f;
    ThemedWidget w(dark(), f.render());
    // Lets any fade of the pill finish, so that it can be expected at full opacity below.
    w.window().advance_clock(200ms);
    w.window().draw();
    const Theme& theme = current_theme();
    EXPECT_EQ(w.element("tasks-sort-segmented").style().background, theme.surface_hover);
    for (const char* id : {"tasks-sort-segmented-0", "tasks-sort-segmented-2"}) {
        EXPECT_EQ(w.element(id).text_style().color, theme.text_secondary);
        // An option that is not selected holds just its label. The selected one has the pill as an
        // extra first child, which puts it beneath the label.
        EXPECT_EQ(w.element(id).child_elements().size(), 1u);
        EXPECT_DOUBLE_EQ(w.element(id).bounds().height(), 26);
    }
    qui::Element& selected = w.element("tasks-sort-segmented-1");
    EXPECT_EQ(selected.text_style().color, theme.text);
    ASSERT_EQ(selected.child_elements().size(), 2u);
    qui::Element& pill = *selected.child_elements().front();
    EXPECT_EQ(pill.style().background, theme.surface);
    // The pill covers the whole option, not just its text.
    EXPECT_EQ(pill.bounds(), selected.bounds());
    EXPECT_DOUBLE_EQ(pill.style().opacity, 1);

    w.window().hover("tasks-sort-segmented-2");
    w.window().draw();
    EXPECT_EQ(w.element("tasks-sort-segmented-2").text_style().color, theme.text);
    w.keep_png(std::string("segmented_") + appearance_name(dark()));

    // Clicking the option that is already selected is reported too, so a handler must cope with a
    // request for the current value.
    w.window().click("tasks-sort-segmented-1");
    w.window().click("tasks-sort-segmented-0");
    EXPECT_EQ(f.requested, (std::vector<Sort>{Sort::Created, Sort::Due}));
}

TEST(SegmentedControl, MovingTheSelectionFadesThePillInAndNoMatchShowsNone) {
    SegmentedFixture f;
    ThemedWidget w(false, f.render());
    w.window().advance_clock(200ms);
    // Changed from outside, as an owner would do after a click. The pill is already in its new
    // option on the next draw, at opacity 0, and is opaque 170 ms later.
    f.current = Sort::Title;
    w.window().window().notify();
    w.window().draw();
    qui::Element& pill = *w.element("tasks-sort-segmented-2").child_elements().front();
    EXPECT_DOUBLE_EQ(pill.style().opacity, 0);
    w.window().advance_clock(170ms);
    w.window().draw();
    EXPECT_DOUBLE_EQ(w.element("tasks-sort-segmented-2").child_elements().front()->style().opacity, 1);

    // 7 matches neither option value, so no option gets a pill and both keep the secondary text
    // colour. The empty callback is enough because nothing is clicked.
    ThemedWidget none(false, [](qui::Window&) {
        return qui::into_element(segmented_control<int>("filter-read", 7, {{0, "Tutti"}, {1, "Letti"}}, {}));
    });
    for (const char* id : {"filter-read-0", "filter-read-1"}) {
        EXPECT_EQ(none.element(id).child_elements().size(), 1u);
        EXPECT_EQ(none.element(id).text_style().color, current_theme().text_secondary);
    }
}

// Bool() supplies false and true, which dark() returns, and the appearance name becomes part of
// each test's name.
INSTANTIATE_TEST_SUITE_P(Appearance, Badges, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

}  // namespace
}  // namespace quillery::test
