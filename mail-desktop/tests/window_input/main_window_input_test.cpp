// The main window of the demo program as a user's mouse and keyboard reach
// it: Escape closes what lies on top first, a double click on a pane divider
// resets the pane, the command palette opens above a menu left open, and the
// page scrolls under the search field's own backdrop.
#include "demo_input.h"
#include "mailbox/mailbox_state.h"
#include "qui/window.h"
#include "store/preferences.h"
#include "text_selection/selection_state.h"

#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

// What a press at the point reaches first.
const qui::Element* topmost_at(qui::Window& window, QPointF point) {
    // Every hitbox that covers the point overwrites the last one, so the result is the final match
    // in the list. This relies on window.hitboxes() running from back to front, and a point
    // outside every hitbox gives null.
    const qui::Element* top = nullptr;
    for (const qui::Hitbox& hit : window.hitboxes())
        if (hit.clip.contains(point)) top = hit.element;
    return top;
}

TEST(MainWindowInput, EscapeClosesTheOpenMenuBeforeTheSelection) {
    DemoProgram program("bulk", "it");
    ASSERT_TRUE(program.opened());
    auto input = input_of(program, program.main());
    // The comparison after the first Escape expects exactly 3 selected messages. This check ends
    // the test early when the demo view starts with fewer, before a menu is opened over nothing.
    ASSERT_GE(program.app().mailbox.selection.selected_ids.size(), 3u);
    input.click("bulk-labels-trigger");
    ASSERT_TRUE(program.has(program.main(), "dropdown-panel"));
    input.key("escape");
    EXPECT_FALSE(program.has(program.main(), "dropdown-panel"));
    EXPECT_EQ(program.app().mailbox.selection.selected_ids.size(), 3u) << "the menu kept the key it used";
    // With the menu gone, the same key now reaches the selection. The check below accepts an empty
    // selection as well as a single remaining message.
    input.key("escape");
    EXPECT_TRUE(program.app().mailbox.selection.selected_ids.size() < 2);
}

TEST(MainWindowInput, DoubleClickOnAPaneDividerResetsItsWidth) {
    DemoProgram program("inbox", "it");
    ASSERT_TRUE(program.opened());
    auto input = input_of(program, program.main());
    const QPointF divider = input.centre_of("sidebar-resize");
    input.drag(divider, divider + QPointF(60, 0));
    // If the pane follows the pointer one to one, a 60 pixel drag ending near 320 means a start
    // near 260. Without this check the reset below could pass on a drag that never moved the
    // divider.
    EXPECT_NEAR(program.app().preferences.sidebar_width, 320, 1);
    // The divider is addressed by its id here, because the drag has moved it away from the point
    // saved above.
    input.double_click("sidebar-resize");
    EXPECT_FLOAT_EQ(program.app().preferences.sidebar_width, default_preferences().sidebar_width);
    // This centre is read only after the sidebar is reset, since a change in the sidebar's width
    // can shift the list's divider.
    const QPointF list = input.centre_of("list-resize");
    input.drag(list, list - QPointF(50, 0));
    input.double_click("list-resize");
    EXPECT_FLOAT_EQ(program.app().preferences.list_width, default_preferences().list_width);
}

TEST(MainWindowInput, DoubleClickOnAWordInTheReaderSelectsTheWord) {
    DemoProgram program("inbox", "it", {"--demo-message", "Preventivo nuovo sito"});
    ASSERT_TRUE(program.opened());
    ASSERT_TRUE(program.app().reader.open_message_id);
    const std::string id = *program.app().reader.open_message_id;
    const auto body = program.main().bounds_of("plain-" + id);
    ASSERT_TRUE(body);
    auto input = input_of(program, program.main());
    input.double_click(body->topLeft() + QPointF(24, 10));  // on "Buongiorno", the first word
    // The key has to be the one the reader's plain text uses. The lambda only supplies a fresh
    // SelectionState, which would not hold the selected word.
    const auto selection = program.main().element_state<SelectionState>("plain-selection-" + id, [] {
        return std::make_shared<SelectionState>();
    });
    EXPECT_EQ(selected_text(*selection), "Buongiorno");
}

TEST(MainWindowInput, ThePaletteOpensAboveACardMenuLeftOpenAndEscapeClosesItFirst) {
    DemoProgram program("tasks", "it");
    ASSERT_TRUE(program.opened());
    auto input = input_of(program, program.main());
    // The loop keeps the last id that starts with task-card-, and the steps below do not depend on
    // which card that is.
    std::string card;
    for (const std::string& id : ids_ending_with(program.main(), ""))
        if (id.starts_with("task-card-")) card = id;
    ASSERT_FALSE(card.empty());
    input.click(card, Qt::RightButton);
    ASSERT_TRUE(program.has(program.main(), "task-menu"));
    // The menu's centre is saved while the menu is on top, so that the same point can be tested
    // again once the palette covers it.
    const QPointF menu = input.centre_of("task-menu");
    input.key("ctrl-k");
    ASSERT_TRUE(program.app().palette.open);
    EXPECT_TRUE(lies_inside(topmost_at(program.main(), menu), "palette-backdrop"));
    input.key("escape");
    EXPECT_FALSE(program.app().palette.open);
    EXPECT_TRUE(program.has(program.main(), "task-menu")) << "Escape closes what lies on top first";
    input.key("escape");
    EXPECT_FALSE(program.has(program.main(), "task-menu"));
}

TEST(MainWindowInput, PagesScrollUnderTheSearchFieldsBackdrop) {
    DemoProgram program("settings", "it", {"--demo-size", "1080x640"});
    ASSERT_TRUE(program.opened());
    auto input = input_of(program, program.main());
    const QRectF field = *program.main().bounds_of("top-search");
    const QImage before = program.main().render_image();
    // Six notches of -120 add up to -720, and the column's centre is looked up again for each one.
    for (int notch = 0; notch < 6; ++notch) input.wheel(input.centre_of("main-column"), QPoint(0, -120));
    const QImage after = program.main().render_image();
    // Beside the field, where the page's title passes when scrolled, the band keeps the page's colour.
    for (const QPointF at : {QPointF(field.left() - 6, field.center().y()), QPointF(field.right() + 6, field.center().y()),
                             QPointF(field.center().x(), field.bottom() + 4)})
        EXPECT_EQ(after.pixelColor(at.toPoint()), before.pixelColor(at.toPoint())) << at.x() << "," << at.y();
}

}  // namespace
}  // namespace quillery::testing
