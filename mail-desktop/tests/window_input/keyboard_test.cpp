// The main window with the keyboard alone: an open confirmation or sheet
// holds the keys (shortcuts do not change the view behind it, Escape closes
// it and only it, Tab stays inside, a palette command that leaves the page
// closes it first), and Tab walks a settings page's controls, each showing
// the focus ring, with Space pressing a switch.
#include "demo_input.h"
#include "mailbox/mailbox_state.h"
#include "qui/window.h"
#include "store/preferences.h"

#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

// Searches depth first, the element itself before its children, and gives null when nothing in the
// subtree holds the handle. click_into knows a text input by its focus handle and not by an id, so
// it searches from the root to learn where the field is drawn.
const qui::Element* holder_of(const qui::Element& element, const qui::FocusHandle& focus) {
    if (const auto* inter = element.interactivity_if_any(); inter && inter->focus && *inter->focus == focus) return &element;
    for (const auto& child : element.child_elements())
        if (const qui::Element* found = holder_of(*child, focus)) return found;
    return nullptr;
}

// A click in the input, as a user starts typing there.
void click_into(qui::testing::PlatformInput& input, qui::Window& window, const TextInputHandle& field) {
    const qui::Element* holder = holder_of(*window.root_element(), field->focus_handle);
    ASSERT_TRUE(holder);
    input.click(holder->geometry().clip.center());
}

// An empty string stands for no focus, so tab_round can compare stops without a null check.
std::string focused_global_id(qui::Window& window) {
    const qui::Element* e = window.focused_element();
    return e ? e->global_id() : std::string();
}

// Tabs from the focus inside the layer until the first stop comes round
// again; every stop met lies inside the layer. Gives the stops met.
std::vector<std::string> tab_round(qui::testing::PlatformInput& input, qui::Window& window, const std::string& layer) {
    // The first press only fixes the stop to come back to, so the focus may start anywhere in the
    // layer. With three stops A, B and C, the list grows to A, B, C and the fourth press meets A
    // again, giving a size of 3.
    input.key("tab");
    const std::string first = focused_global_id(window);
    std::vector<std::string> met{first};
    // The limit of 40 further presses turns a focus that never comes back into a test failure
    // instead of an endless loop.
    for (int step = 0; step < 40; ++step) {
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(lies_inside(window.focused_element(), layer)) << met.back();
        input.key("tab");
        if (focused_global_id(window) == first) return met;
        met.push_back(focused_global_id(window));
    }
    ADD_FAILURE() << "Tab never came back to " << first;
    return met;
}

// Moves the first message to the Trash and selects it there.
void select_a_message_in_the_trash(DemoProgram& program, qui::testing::PlatformInput& input) {
    // The row id names a position and not a message, so the same id is clicked twice: first in the
    // view the program opened with, then in the Trash once navigate and settle have brought it up.
    input.click("message-row-0");
    input.key("delete");
    program.app().navigate(Section::mailbox(MailboxScope::unified(FolderRole::trash)));
    program.settle();
    input.click("message-row-0");
    // Callers rely on this: Delete needs a selection to ask about, and the palette test reads the
    // first selected id without checking.
    ASSERT_FALSE(program.app().mailbox.selection.selected_ids.empty());
}

// Delete on a message in the Trash asks before deleting it for good.
void ask_to_delete_for_good(DemoProgram& program, qui::testing::PlatformInput& input) {
    MailApp& app = program.app();
    input.key("delete");
    ASSERT_TRUE(app.sheet && app.sheet->kind == SheetKind::Kind::Confirm);
    // The tag is EmptyTrash even here, where Delete was pressed on a selected message and not on
    // the whole folder.
    EXPECT_EQ(app.sheet->confirm.tag, ConfirmKindTag::EmptyTrash);
    ASSERT_TRUE(program.has(program.main(), "confirm-ok"));
}

TEST(Keyboard, AConfirmationHoldsTheKeysUntilEscapeClosesItAlone) {
    DemoProgram program("inbox", "it");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    auto input = input_of(program, program.main());
    // A failed ASSERT inside a helper returns from that helper alone. The wrapper makes it end the
    // test too, so the later steps do not run on a state that was never set up.
    ASSERT_NO_FATAL_FAILURE(select_a_message_in_the_trash(program, input));
    // The focus and the selection are noted before the confirmation opens, as the state Escape has
    // to bring back.
    const auto focus_before = program.main().focused();
    const auto selected = app.mailbox.selection.selected_ids;
    ASSERT_NO_FATAL_FAILURE(ask_to_delete_for_good(program, input));

    const Section trash = app.section;
    // Delete is among them because it is the key that opened the confirmation: pressed again, it
    // must neither act on the selection nor replace the question.
    for (const char* shortcut : {"ctrl-1", "ctrl-2", "ctrl-4", "ctrl-shift-u", "delete"}) input.key(shortcut);
    EXPECT_TRUE(app.section == trash) << "the view behind the confirmation stays";
    EXPECT_EQ(app.mailbox.selection.selected_ids, selected);
    EXPECT_TRUE(app.sheet && app.sheet->kind == SheetKind::Kind::Confirm);

    // The round ends on the stop it began with, so the focus is still inside the confirmation when
    // Escape is pressed.
    EXPECT_EQ(tab_round(input, program.main(), "sheet-backdrop").size(), 3u) << "close, Annulla, Elimina";

    input.key("escape");
    EXPECT_FALSE(app.sheet);
    EXPECT_TRUE(app.section == trash);
    EXPECT_EQ(app.mailbox.selection.selected_ids, selected);
    ASSERT_TRUE(program.main().focused() && focus_before);
    EXPECT_EQ(*program.main().focused(), *focus_before) << "the focus is back where it was";
}

TEST(Keyboard, APaletteCommandThatLeavesThePageClosesTheConfirmationUnderIt) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        bool leaves_page;
    };
    // The palette opens with its first command chosen. Enter alone therefore runs the new message,
    // down moves to Home, and up wraps round from the first command to the settings.
    const Case cases[] = {
        {"Home, the second command", {"down", "enter"}, true},
        {"the settings, up from the first command", {"up", "enter"}, true},
        {"a new message, in a window of its own", {"enter"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoProgram program("inbox", "en");
        ASSERT_TRUE(program.opened());
        MailApp& app = program.app();
        auto input = input_of(program, program.main());
        ASSERT_NO_FATAL_FAILURE(select_a_message_in_the_trash(program, input));
        ASSERT_NO_FATAL_FAILURE(ask_to_delete_for_good(program, input));
        // Copied out, since leaving the page may change the selection, and used at the end to look
        // the message up in the store.
        const std::string trashed = *app.mailbox.selection.selected_ids.begin();
        const Section trash = app.section;
        input.key("ctrl-k");
        ASSERT_TRUE(app.palette.open) << "the palette opens over the confirmation";
        ASSERT_TRUE(app.sheet);
        for (const std::string& key : c.keys) input.key(key);
        EXPECT_FALSE(app.palette.open);
        // Both checks compare against leaves_page, so the new message case also proves the
        // opposite: the section stays and the confirmation is still open.
        EXPECT_EQ(!(app.section == trash), c.leaves_page);
        EXPECT_EQ(!app.sheet, c.leaves_page) << "no confirmation stays over a page it does not belong to";
        // Enter on what is left confirms nothing the user cannot see.
        if (c.leaves_page) input.key("enter");
        // The message still being in the store shows that no Enter reached the delete button.
        // Where the page stays, the only Enter went to the palette above the confirmation, and the
        // extra one is left out because the confirmation is still there to take it.
        EXPECT_TRUE(app.store.message_by_id(trashed).value().has_value());
    }
}

TEST(Keyboard, EscapeInASheetsFieldClosesTheSheetAndThePaletteOverItAlone) {
    DemoProgram program("label-sheet", "it");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    auto input = input_of(program, program.main());
    ASSERT_TRUE(app.sheet);
    const std::vector<std::string> stops = tab_round(input, program.main(), "sheet-backdrop");
    EXPECT_GE(stops.size(), 3u);
    click_into(input, program.main(), app.label_editor.name);
    input.type("Viaggi");
    input.key("escape");
    EXPECT_FALSE(app.sheet) << "Escape in the name field goes on to close the sheet";

    // The sheet is opened again by a direct call and not through the input, so settle comes before
    // click_into searches the element tree for the name field.
    app.open_sheet(SheetKind::new_label());
    program.settle();
    click_into(input, program.main(), app.label_editor.name);
    // Noted while the name field has the focus, to show that closing the palette gives it back to
    // that very field and not merely to the sheet.
    const auto field = program.main().focused();
    input.key("ctrl-k");
    ASSERT_TRUE(app.palette.open);
    input.key("escape");
    EXPECT_FALSE(app.palette.open);
    EXPECT_TRUE(app.sheet) << "only the palette closes";
    ASSERT_TRUE(program.main().focused());
    EXPECT_EQ(*program.main().focused(), *field);
}

TEST(Keyboard, EscapeInAFilterFieldClosesTheEditorAndNothingMore) {
    DemoProgram program("bulk", "it");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    auto input = input_of(program, program.main());
    const auto selected = app.mailbox.selection.selected_ids;
    // The selection must not be empty at the start, or the first Escape could not be shown to
    // spare it, nor the second to clear it.
    ASSERT_GE(selected.size(), 2u);
    input.click("filter-panel-toggle");
    ASSERT_TRUE(app.mailbox.filter_editor_open);
    // The inputs are indexed by the value of FilterField, so the enum and the array have to keep
    // the same order.
    click_into(input, program.main(), app.mailbox.filter_inputs[static_cast<std::size_t>(FilterField::From)]);
    input.key("escape");
    EXPECT_FALSE(app.mailbox.filter_editor_open);
    EXPECT_EQ(app.mailbox.selection.selected_ids, selected) << "one Escape closes one thing";
    input.key("escape");
    EXPECT_TRUE(app.mailbox.selection.selected_ids.empty());
}

TEST(Keyboard, TabWalksASettingsPageShowingTheRingAndSpacePressesASwitch) {
    DemoProgram program("settings:notifications", "it");
    ASSERT_TRUE(program.opened());
    auto input = input_of(program, program.main());
    // From a press on the page's title, as a user starts there.
    const QPointF title = program.main().bounds_of("settings-content")->topLeft() + QPointF(40, 56 + 17);
    input.click(title);
    input.key("shift-tab");
    EXPECT_EQ(program.main().focused_element()->element_id(), "settings-Notifications")
        << "the pages' list is entered at the page shown";
    // Shift+Tab moved the focus into the pages' list, so the same click sets the starting point
    // again before the walk forward.
    input.click(title);
    const std::vector<std::string> expected{"notify-new-mail", "notify-sound", "notify-preview", "notify-test",
                                            "notify-access-banner"};
    std::vector<std::string> rings;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        input.key("tab");
        // The ring is read instead of the focus, so a stop that takes the focus without showing a
        // ring is recorded as "(no ring)" and fails the comparison.
        const auto& ring = program.main().focus_ring();
        rings.push_back(ring ? ring->element_id : std::string("(no ring)"));
    }
    EXPECT_EQ(rings, expected);

    // The walk ended on notify-access-banner, entry 4. Three steps back pass notify-test and
    // notify-preview and stop at notify-sound, entry 1.
    input.key("shift-tab");
    input.key("shift-tab");
    input.key("shift-tab");
    ASSERT_EQ(program.main().focused_element()->element_id(), "notify-sound");
    // Kept as a value, so the test holds whichever way the switch starts: Space turns it over and
    // Enter turns it back.
    const bool before = program.app().preferences.notify_sound;
    input.key("space");
    EXPECT_EQ(program.app().preferences.notify_sound, !before);
    input.key("enter");
    EXPECT_EQ(program.app().preferences.notify_sound, before);
}

}  // namespace
}  // namespace quillery::testing
