// The mailbox's filter panel worked by keyboard, through the window's own
// events: once the panel closes (Escape or Enter in a field, or the filter
// button), its fields take no more keys. What is typed next renames no saved
// filter and adds no criterion, here or in the inbox; the list's shortcuts act
// on the list; and a keyboard user's focus is back on the filter button with
// its ring, Tab going on from there.
#include "../app/focus_walk.h"
#include "demo_input.h"
#include "mailbox/mailbox_state.h"
#include "qui/window.h"

#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

using quillery::test::focused_element_id;

struct Shown {
    std::string name, from;
};

// The filter "Clients" as the sidebar shows it and as the store keeps it.
Shown shown_filter(MailApp& app) {
    EXPECT_EQ(app.saved_filters.size(), 1u);
    return app.saved_filters.empty() ? Shown{} : Shown{app.saved_filters.front().name, app.saved_filters.front().filter.from};
}
Shown stored_filter(MailApp& app) {
    const auto stored = app.store.load_saved_filters();
    EXPECT_TRUE(stored && stored->size() == 1u);
    return stored && !stored->empty() ? Shown{stored->front().name, stored->front().filter.from} : Shown{};
}

bool has_focus(MailApp& app, qui::Window& window, FilterField field) {
    return app.mailbox.filter_inputs[static_cast<std::size_t>(field)]->focus_handle.is_focused(window);
}

enum class Closing { Escape, Enter, ButtonByKey, ButtonByClick };

const char* name_of(Closing closing) {
    switch (closing) {
        case Closing::Escape: return "Escape";
        case Closing::Enter: return "Enter";
        case Closing::ButtonByKey: return "the filter button, by Shift+Tab and Enter";
        case Closing::ButtonByClick: return "a click on the filter button";
    }
    return "";
}

TEST(FilterPanelKeys, AClosedPanelsFieldsTakeNoKeysAndTheFocusGoesBackToTheFilterButton) {
    for (const Closing closing : {Closing::Escape, Closing::Enter, Closing::ButtonByKey, Closing::ButtonByClick}) {
        for (const FilterField field : {FilterField::Name, FilterField::From}) {
            SCOPED_TRACE(std::string(name_of(closing)) + (field == FilterField::Name ? ", Name" : ", From"));
            DemoProgram program("filter-saved", "en");
            ASSERT_TRUE(program.opened());
            MailApp& app = program.app();
            qui::Window& window = program.main();
            auto input = typing_input_of(program, window);
            ASSERT_EQ(shown_filter(app).name, "Clients");

            // The filter button by Tab, Enter opens the panel, Tab enters its fields.
            for (int i = 0; i < 40 && focused_element_id(window) != "filter-panel-toggle"; ++i) input.key("tab");
            ASSERT_EQ(focused_element_id(window), "filter-panel-toggle");
            input.key("enter");
            ASSERT_TRUE(app.mailbox.filter_editor_open);
            input.key("tab");
            if (field == FilterField::From) input.key("tab");
            ASSERT_TRUE(has_focus(app, window, field));
            // While the panel shows, the field takes what is typed.
            input.type("Q");
            const Shown edited = shown_filter(app);
            ASSERT_NE(field == FilterField::Name ? edited.name : edited.from,
                      field == FilterField::Name ? "Clients" : "bellandi, neri");

            switch (closing) {
                case Closing::Escape: input.key("escape"); break;
                case Closing::Enter: input.key("enter"); break;
                case Closing::ButtonByKey:
                    for (int i = 0; i < 3 && focused_element_id(window) != "filter-panel-toggle"; ++i) input.key("shift-tab");
                    ASSERT_EQ(focused_element_id(window), "filter-panel-toggle");
                    input.key("enter");
                    break;
                case Closing::ButtonByClick: input.click("filter-panel-toggle"); break;
            }
            ASSERT_FALSE(app.mailbox.filter_editor_open);
            EXPECT_FALSE(has_focus(app, window, field));
            if (closing == Closing::ButtonByClick) {
                // A pointer user sees no focus; Tab goes on in the list column.
                EXPECT_EQ(ring_of(window), "(no ring)");
            } else {
                EXPECT_EQ(focused_element_id(window), "filter-panel-toggle") << "back on what opened the panel";
                EXPECT_EQ(ring_of(window), "filter-panel-toggle");
            }

            input.type("zz");
            EXPECT_EQ(shown_filter(app).name, edited.name);
            EXPECT_EQ(shown_filter(app).from, edited.from);
            EXPECT_EQ(stored_filter(app).name, edited.name) << "nothing more is stored";
            EXPECT_EQ(stored_filter(app).from, edited.from);
            EXPECT_TRUE(app.mailbox.filter.from.empty());

            // The list's shortcuts reach the list.
            ASSERT_FALSE(app.mailbox.list_model->rows.empty());
            input.key("j");
            EXPECT_EQ(app.mailbox.selection.selected_ids.size(), 1u) << "j selects the first message";
            EXPECT_EQ(shown_filter(app).name, edited.name);

            input.key("tab");
            EXPECT_TRUE(lies_inside(window.focused_element(), "mailbox-list")) << focused_element_id(window);
            EXPECT_NE(ring_of(window), "(no ring)");

            // In the inbox too, what is typed lands in no filter.
            input.click("nav-inbox");
            ASSERT_TRUE(app.section == Section::inbox());
            input.type("zz");
            EXPECT_TRUE(app.mailbox.filter.from.empty());
            EXPECT_TRUE(app.mailbox.filter.subject.empty());
            EXPECT_EQ(stored_filter(app).name, edited.name);
            EXPECT_EQ(stored_filter(app).from, edited.from);
        }
    }
}

// The archive key reaches the list, not a field of the closed panel.
TEST(FilterPanelKeys, ListShortcutsActOnTheListOnceThePanelCloses) {
    DemoProgram program("filter-saved", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = typing_input_of(program, window);
    for (int i = 0; i < 40 && focused_element_id(window) != "filter-panel-toggle"; ++i) input.key("tab");
    input.key("enter");
    input.key("tab");
    ASSERT_TRUE(has_focus(app, window, FilterField::Name));
    input.key("escape");
    ASSERT_FALSE(app.mailbox.filter_editor_open);
    ASSERT_EQ(app.mailbox.list_model->ids.size(), 2u);
    const std::string first = app.mailbox.list_model->ids[0], second = app.mailbox.list_model->ids[1];
    input.key("j");
    EXPECT_EQ(app.mailbox.selection.focused_id, first);
    input.key("j");
    EXPECT_EQ(app.mailbox.selection.focused_id, second);
    input.key("k");
    EXPECT_EQ(app.mailbox.selection.focused_id, first);
    ASSERT_EQ(app.mailbox.selection.selected_ids.size(), 1u);
    input.key("e");
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "Archived: 1") << "e archived the selected message";
    EXPECT_EQ(stored_filter(app).name, "Clients");
    EXPECT_EQ(stored_filter(app).from, "bellandi, neri");
}

// "New filter" puts the focus in the new filter's name; once the panel
// closes, the focus goes to the list column's first stop in view.
TEST(FilterPanelKeys, ANewFiltersPanelClosesWithTheFocusOnTheListsFirstStop) {
    DemoProgram program("inbox", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = typing_input_of(program, window);
    for (int i = 0; i < 40 && focused_element_id(window) != "nav-inbox"; ++i) input.key("tab");
    for (int i = 0; i < 20 && focused_element_id(window) != "nav-new-filter"; ++i) input.key("down");
    ASSERT_EQ(focused_element_id(window), "nav-new-filter");
    input.key("enter");
    ASSERT_TRUE(app.mailbox.filter_editor_open);
    ASSERT_TRUE(has_focus(app, window, FilterField::Name));
    input.type("Fatture");
    ASSERT_EQ(app.saved_filters.back().name, "Fatture");
    input.key("escape");
    ASSERT_FALSE(app.mailbox.filter_editor_open);
    EXPECT_TRUE(lies_inside(window.focused_element(), "mailbox-list")) << focused_element_id(window);
    EXPECT_NE(ring_of(window), "(no ring)");
    input.type("zz");
    EXPECT_EQ(app.saved_filters.back().name, "Fatture");
}

}  // namespace
}  // namespace quillery::testing
