/*
 * Drives dropdown menus through clicks, keys and hovering, and checks where the panel opens, when
 * it closes and what its rows do. The views build a new Dropdown whenever they render, and the
 * tests observe it by looking for ids: "dropdown-panel" is found only while a menu is open. Picker
 * supplies a small menu that records what happens, and hour_picker a long one whose choice belongs
 * to the test. Both are captured by reference, so the picker or the chosen value has to outlive
 * the window.
 */
#include "qui/window.h"
#include "ui/dropdown.h"
#include "ui/menu.h"
#include "widget_fixture.h"

namespace quillery {
namespace {

using testing::expect_color;
using testing::WidgetWindow;

// A view that doubles as a recorder. Its callbacks capture this, so a Picker is declared before
// the window that draws it and must not move while that window lives.
struct Picker {
    bool align_right = false;
    bool open_upward = false;
    int menu_calls = 0;
    std::vector<std::string> clicks;
    bool closed_before_handler = false;

    qui::AnyElement render() {
        Dropdown dropdown;
        dropdown.id = "picker";
        dropdown.menu_width = 200;
        dropdown.align_right = align_right;
        dropdown.open_upward = open_upward;
        // The open flag is put into the id, so a test can tell which state the trigger was drawn
        // in just by searching for "chevron.up" or "chevron.down".
        dropdown.trigger = [](bool open) {
            return qui::into_element(qui::div().id(open ? "chevron.up" : "chevron.down").w(120).h(28));
        };
        dropdown.menu = [this](const DropdownStateHandle& state, qui::Window&) {
            // Counts how often the rows are built. It must still be 0 before the first opening,
            // which shows that a closed dropdown does not build its menu.
            ++menu_calls;
            std::vector<qui::AnyElement> rows;
            rows.push_back(qui::into_element(menu_section_label("Ordina")));
            rows.push_back(qui::into_element(DropdownItem{
                .dropdown_state = state,
                .on_click = [this, state](const qui::ClickEvent&, qui::Window&) {
                    clicks.push_back("date");
                    // Samples the shared state while the handler is running, which is the only
                    // moment that can tell "closed before" from "closed after".
                    closed_before_handler = !state->open;
                },
                .label = "Data",
                .id = "item-date",
                .selected = true}));
            rows.push_back(qui::into_element(menu_separator()));
            // The handler would record "off" if it were called, so an empty clicks list after
            // clicking this row proves that disabled rows do not fire.
            rows.push_back(qui::into_element(DropdownItem{
                .dropdown_state = state,
                .on_click = [this](const qui::ClickEvent&, qui::Window&) { clicks.push_back("off"); },
                .label = "Mittente",
                .id = "item-off",
                .disabled = true}));
            return rows;
        };
        // Centring leaves space above and below the trigger for either opening direction. The
        // "other" box gives the tests something outside the dropdown to click.
        return qui::into_element(qui::div().size_full().flex_col().items_center().justify_center().child(
            qui::div().id("other").w(50).h(20)).child(std::move(dropdown)));
    }
};

TEST(Dropdown, OpensOnTheTriggerAndClosesOnOutsidePressAndEscape) {
    Picker picker;
    WidgetWindow w(false, [&] { return picker.render(); }, {600, 500});
    EXPECT_NE(w->find("chevron.down"), nullptr);
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);
    EXPECT_EQ(picker.menu_calls, 0);

    // The clickable part takes its id from the dropdown's own id plus "-trigger".
    w->click("picker-trigger");
    ASSERT_NE(w->find("dropdown-panel"), nullptr);
    EXPECT_NE(w->find("chevron.up"), nullptr);
    const QRectF trigger = *w->bounds("picker");
    const QRectF panel = *w->bounds("dropdown-panel");
    // The panel hangs 3 below the trigger and shares its left edge.
    EXPECT_DOUBLE_EQ(panel.top(), trigger.bottom() + 3);
    EXPECT_DOUBLE_EQ(panel.left(), trigger.left());
    EXPECT_EQ(panel.width(), 200);
    // Opening moves the keyboard focus to the panel itself.
    EXPECT_TRUE(w.get("dropdown-panel").interactivity_if_any()->focus->is_focused(w->window()));
    w.save("dropdown_open_light");

    // A press on the padding hits no row but is still inside the panel, so it must not count as an
    // outside press.
    w->mouse_down_at(panel.topLeft() + QPointF(2, 2));  // on the panel's padding
    w->mouse_up_at(panel.topLeft() + QPointF(2, 2));
    EXPECT_NE(w->find("dropdown-panel"), nullptr);
    w->click("item-off");
    EXPECT_NE(w->find("dropdown-panel"), nullptr);
    EXPECT_TRUE(picker.clicks.empty());

    w->press("escape");
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);

    w->click("picker-trigger");
    // Opened afresh, because Escape has just closed the panel, and then closed by the other route,
    // a press outside.
    w->click("other");
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);
}

TEST(Dropdown, ItemClickClosesBeforeItsHandlerRuns) {
    Picker picker;
    WidgetWindow w(false, [&] { return picker.render(); }, {600, 500});
    w->click("picker-trigger");
    w->click("item-date");
    EXPECT_EQ(picker.clicks, std::vector<std::string>{"date"});
    // The order matters to handlers that open something themselves: they find the menu already
    // closed.
    EXPECT_TRUE(picker.closed_before_handler);
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);
}

TEST(Dropdown, RightAlignedAndUpwardPanels) {
    Picker picker;
    picker.align_right = true;
    picker.open_upward = true;
    WidgetWindow w(false, [&] { return picker.render(); }, {600, 500});
    w->click("picker-trigger");
    const QRectF trigger = *w->bounds("picker");
    const QRectF panel = *w->bounds("dropdown-panel");
    // Both flags mirror the default placement: the right edges line up, and the panel's bottom
    // sits 3 above the trigger's top.
    EXPECT_DOUBLE_EQ(panel.right(), trigger.right());
    EXPECT_DOUBLE_EQ(panel.bottom(), trigger.top() - 3);
}

TEST(Dropdown, PanelAndRowsInTheDarkTheme) {
    Picker picker;
    WidgetWindow w(true, [&] { return picker.render(); }, {600, 500});
    w->click("picker-trigger");
    w.save("dropdown_open_dark");
    const Theme& theme = current_theme();
    qui::Element& panel = w.get("dropdown-panel");
    expect_color(panel.style().border_color, qui::white().alpha_mul(0.14f));
    EXPECT_EQ(panel.style().radii.top_left, 20);
    // Guards the index on the next line.
    ASSERT_EQ(panel.style().shadows.size(), 3u);
    expect_color(panel.style().shadows[1].color, theme.ink.alpha_mul(0.07f));
    // Index 2 is the separator, after the section label and the "Data" row. Its first child is the
    // line that carries the colour.
    expect_color(*panel.child_elements()[2]->child_elements()[0]->style().background, qui::white().alpha_mul(0.2f));

    EXPECT_EQ(w.get("item-off").style().opacity, 0.45);
    qui::Element& date = w.get("item-date");
    EXPECT_EQ(date.style().padding.top, 10);
    // The selected row ends in an element drawn in the accent colour.
    expect_color(*date.child_elements().back()->style().text.color, theme.accent);
    w->hover("item-date");
    w->draw();
    expect_color(*w.get("item-date").style().background, qui::white().alpha_mul(0.05f));
}

TEST(NewDropdown, ButtonTriggerWithAChevronThatFollowsTheState) {
    std::vector<std::string> icons_seen;
    WidgetWindow w(false, [&] {
        // Runs on every render, so the open state cannot live in this object: it has to survive
        // from one Dropdown to the next for the clicks below to work.
        Dropdown dropdown = new_dropdown("sort", "Data", std::nullopt, ButtonVariant::Secondary, ButtonSize::Small, false);
        EXPECT_EQ(dropdown.menu_width, 280);
        dropdown.menu = [](const DropdownStateHandle&, qui::Window&) {
            std::vector<qui::AnyElement> rows;
            rows.push_back(qui::into_element(DropdownItem{.label = "Data", .id = "only"}));
            return rows;
        };
        return qui::into_element(qui::div().p(20).child(std::move(dropdown)));
    });
    ASSERT_NE(w->find("sort-button"), nullptr);
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);
    w->click("sort-button");
    EXPECT_NE(w->find("only"), nullptr);
    // A click on the trigger of an open menu has to close it. Were the press treated as an outside
    // press and the click then as a toggle, the menu would close and open again at once.
    w->click("sort-button");
    EXPECT_EQ(w->find("only"), nullptr);
}

TEST(Dropdown, TallMenusScrollAndPanelsStayInsideTheWindow) {
    WidgetWindow w(false, [] {
        Dropdown dropdown;
        dropdown.id = "long";
        dropdown.trigger = [](bool) { return qui::into_element(qui::div().w(40).h(28)); };
        dropdown.menu = [](const DropdownStateHandle& state, qui::Window&) {
            std::vector<qui::AnyElement> rows;
            // Thirty rows are more than the panel's height of 520 can show, so the last row ends
            // below the panel's bottom edge.
            for (int i = 0; i < 30; ++i)
                rows.push_back(qui::into_element(DropdownItem{.dropdown_state = state, .label = "Voce", .id = "row" + std::to_string(i)}));
            return rows;
        };
        // Pushes the trigger, only 40 wide, against the right edge of the window, where a panel
        // aligned to its left edge would run outside.
        return qui::into_element(qui::div().size_full().justify_end().pt(10).child(std::move(dropdown)));
    }, {500, 700});
    w->click("long-trigger");
    const QRectF panel = *w->bounds("dropdown-panel");
    EXPECT_EQ(panel.height(), 520);
    // The window is 500 wide, so the panel is shifted left until a margin of 8 remains.
    EXPECT_DOUBLE_EQ(panel.right(), 492);
    EXPECT_GT(w->bounds("row29")->bottom(), panel.bottom());
}

// A picker of the hours, its choice drawn by the view as every picker of the program draws its rows.
qui::AnyElement hour_picker(unsigned& chosen, bool at_bottom) {
    Dropdown dropdown = new_dropdown("hour", QString::number(chosen), std::nullopt, ButtonVariant::Secondary,
                                     ButtonSize::Medium, false);
    dropdown.menu_width = 120;
    // Here chosen is held by reference and hour by value: each row writes its own number into the
    // caller's variable, and the next render reads it back for the button's label and the selected
    // row.
    dropdown.menu = [&chosen](const DropdownStateHandle& state, qui::Window& w) {
        std::vector<qui::AnyElement> rows;
        for (unsigned hour = 0; hour < 24; ++hour)
            rows.push_back(DropdownItem{.dropdown_state = state,
                                        .on_click = [&chosen, hour](const qui::ClickEvent&, qui::Window&) { chosen = hour; },
                                        .label = QString::number(hour),
                                        .id = "hour-" + std::to_string(hour),
                                        .selected = hour == chosen}
                               .render(w));
        return rows;
    };
    // The empty click handler makes this box a stop for the Tab key, so the keyboard test needs
    // two presses to reach the trigger.
    qui::Div page = qui::div().size_full().flex_col().p(20).gap(8).child(qui::div().id("before").w(60).h(20).on_click(
        [](const qui::ClickEvent&, qui::Window&) {}));
    // The builder call changes page itself, so its result can be dropped and page used again
    // below. In a column, justify_end() moves the content to the bottom.
    if (at_bottom) std::move(page).justify_end();
    return qui::into_element(std::move(page).child(std::move(dropdown)));
}

bool focused(WidgetWindow& w, const std::string& id) {
    const qui::Element* e = w->window().focused_element();
    // With nothing focused the pointer is null and the answer is false.
    return e && e->element_id() == id;
}

TEST(Dropdown, APickerOpensOnItsChoiceWhicheverWayItIsOpened) {
    const struct {
        const char* how;
        std::function<void(WidgetWindow&)> open;
    } openings[] = {
        {"a click", [](WidgetWindow& w) { w->click("hour-trigger"); }},
        {"Tab and Enter",
         [](WidgetWindow& w) {
             // The first Tab lands on the "before" box and the second on the picker's trigger,
             // which Enter then opens.
             w->press("tab");
             w->press("tab");
             w->press("enter");
         }},
    };
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.how);
        // Hour 18 lies far down the 24 rows and the window is only 420 high, so it shows only if
        // the panel opens already scrolled to it.
        unsigned chosen = 18;
        WidgetWindow w(false, [&] { return hour_picker(chosen, false); }, {400, 420});
        opening.open(w);
        w->draw();
        const QRectF panel = w.get("dropdown-panel").geometry().clip;
        for (const char* shown : {"hour-17", "hour-18", "hour-19"})
            EXPECT_TRUE(panel.contains(w.get(shown).geometry().clip)) << shown << ": the choice shows with its neighbours";
        // The focus starts on the chosen row, not on the first one, so the arrow keys continue
        // from there: up to 17, down twice to 19, and Enter picks 19.
        EXPECT_TRUE(focused(w, "hour-18"));
        w->press("up");
        EXPECT_TRUE(focused(w, "hour-17"));
        w->press("down");
        w->press("down");
        EXPECT_TRUE(focused(w, "hour-19"));
        w->press("enter");
        EXPECT_EQ(chosen, 19u);
    }
}

// The picker does not ask to open upward in either case. Only the trigger's place in the window
// differs, so the panel has to choose the side by the room it finds.
TEST(Dropdown, APanelWithNoRoomBelowItsTriggerOpensAboveIt) {
    for (const bool at_bottom : {false, true}) {
        SCOPED_TRACE(at_bottom ? "at the bottom" : "at the top");
        unsigned chosen = 0;
        WidgetWindow w(false, [&] { return hour_picker(chosen, at_bottom); }, {400, 700});
        w->click("hour-trigger");
        const QRectF trigger = *w->bounds("hour");
        const QRectF panel = *w->bounds("dropdown-panel");
        // The gap of 3 is the same on both sides, and the left edges stay aligned whichever way
        // the panel opens.
        if (at_bottom) EXPECT_DOUBLE_EQ(panel.bottom(), trigger.top() - 3);
        else EXPECT_DOUBLE_EQ(panel.top(), trigger.bottom() + 3);
        EXPECT_DOUBLE_EQ(panel.left(), trigger.left());
    }
}

TEST(DropdownItem, LargeIconsDestructiveRowsAndTrailingText) {
    WidgetWindow w(false, [] {
        // The three rows cover a large icon, the large layout with no icon to show, and a
        // destructive row with trailing text. They are drawn without a dropdown around them.
        return qui::into_element(qui::div().flex_col().w(300)
                                     .child(DropdownItem{.icon = "tray", .label = "Grande", .id = "tile", .large_icon = true})
                                     .child(DropdownItem{.label = "Senza icona", .id = "bare", .large_icon = true})
                                     .child(DropdownItem{.icon = "trash", .trailing_text = "⌘⌫", .label = "Elimina",
                                                         .id = "delete", .destructive = true}));
    });
    const Theme& theme = current_theme();
    qui::Element& tile_row = w.get("tile");
    EXPECT_EQ(tile_row.style().padding.top, 8);
    EXPECT_EQ(tile_row.child_elements()[0]->bounds().size(), QSizeF(40, 40));
    qui::Element& bare = w.get("bare");
    // Without an icon the row keeps the large layout's padding of 8 but gets no empty tile: the
    // label is its only child.
    EXPECT_EQ(bare.style().padding.bottom, 8);
    EXPECT_EQ(bare.child_elements().size(), 1u);
    qui::Element& danger = w.get("delete");
    expect_color(*danger.style().text.color, theme.danger);
    // A normal icon sits in a slot 18 wide while the glyph itself measures 14. The label follows
    // as child 1 and the trailing text as child 2.
    EXPECT_EQ(danger.child_elements()[0]->bounds().width(), 18);
    EXPECT_EQ(danger.child_elements()[0]->child_elements()[0]->bounds().width(), 14);
    EXPECT_EQ(testing::as_text(*danger.child_elements()[2]).content(), "⌘⌫");
}

}  // namespace
}  // namespace quillery
