/*
 * Checks the filter pill's colours, the order of its children and its click handler in both
 * themes. The pills are rendered through shown inside a ThemedWidget, and text_under digs the
 * label and count out of the element tree so they can be compared as strings.
 */
#include "ui/chips.h"

#include "qui/text.h"
#include "qui/window.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

class FilterPills : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

// As in the button tests, items_start() leaves the pill at its natural size.
qui::AnyElement shown(FilterPill pill, qui::Window& w) {
    return qui::into_element(qui::div().p(10).items_start().child(pill.render(w)));
}

// The text of the first text leaf under `e`, depth first.
QString text_under(const qui::Element& e) {
    if (const auto* t = dynamic_cast<const qui::Text*>(&e)) return t->content();
    // An empty text leaf does not end the search: it moves on to the next sibling. An empty result
    // therefore means that no text was found anywhere below.
    for (const auto& c : e.child_elements())
        if (QString found = text_under(*c); !found.isEmpty()) return found;
    return {};
}

TEST_P(FilterPills, ActiveAndIdleColoursAndHover) {
    const Theme theme = build_theme(dark(), 0);
    for (bool active : {true, false}) {
        ThemedWidget w(dark(), [&](qui::Window& win) {
            return shown(FilterPill{.id = "filter-chip-unread", .label = "Non letti", .active = active}, win);
        });
        qui::Element& pill = w.element("filter-chip-unread");
        EXPECT_DOUBLE_EQ(pill.bounds().height(), 26);
        EXPECT_EQ(pill.text_style().color, active ? theme.accent : theme.text_secondary);
        EXPECT_EQ(pill.style().border_color, active ? theme.accent_line : theme.border);
        w.window().hover("filter-chip-unread");
        w.window().draw();
        // Read after the hover draw, so an active pill has to show its soft accent under the
        // pointer while an idle one takes the subtle surface.
        EXPECT_EQ(w.element("filter-chip-unread").style().background, active ? theme.accent_soft : theme.surface_subtle);
        w.keep_png(std::string("filter_pill_") + (active ? "active_" : "idle_") + appearance_name(dark()));
    }
}

TEST_P(FilterPills, ChildrenRunFromAvatarToCountAndZeroCountIsHidden) {
    int clicks = 0;
    ThemedWidget w(dark(), [&](qui::Window& win) {
        // The avatar element is created inside the callback, so each render has a fresh one to
        // give to the pill.
        return shown(FilterPill{.id = "p", .label = "Da", .count = 1234, .icon = "person", .trailing_icon = "xmark",
                                .avatar = qui::into_element(qui::div().id("avatar").size(16)), .dot = qui::rgb(0x30a46c),
                                .active = true,
                                .on_click = [&](const qui::ClickEvent&, qui::Window&) { ++clicks; }},
                     win);
    });
    qui::Element& pill = w.element("p");
    const auto& kids = pill.child_elements();
    // Must hold before the indexing below. The order is avatar, dot, icon, label, trailing icon,
    // count.
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[0]->element_id(), "avatar");
    EXPECT_EQ(kids[1]->bounds().size(), QSizeF(7, 7));
    EXPECT_EQ(kids[2]->bounds().size(), QSizeF(11, 11));
    EXPECT_EQ(text_under(*kids[3]), "Da");
    EXPECT_EQ(kids[4]->bounds().size(), QSizeF(9, 9));
    EXPECT_EQ(text_under(*kids[5]), "1234");
    EXPECT_EQ(kids[5]->text_style().color, current_theme().accent.alpha_mul(0.75f));
    // Comparing the left edges of neighbours shows that the order in the tree is also the order on
    // screen.
    for (std::size_t i = 1; i < kids.size(); ++i) EXPECT_LT(kids[i - 1]->bounds().left(), kids[i]->bounds().left());
    w.window().click("p");
    EXPECT_EQ(clicks, 1);

    // This second widget saves the theme that w installed. Locals are destroyed in reverse order,
    // so both restores unwind correctly. With a count of 0 only the label is left as a child.
    ThemedWidget zero(dark(), [](qui::Window& win) { return shown(FilterPill{.id = "z", .label = "Tutti", .count = 0}, win); });
    EXPECT_EQ(zero.element("z").child_elements().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Appearance, FilterPills, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

}  // namespace
}  // namespace quillery::test
