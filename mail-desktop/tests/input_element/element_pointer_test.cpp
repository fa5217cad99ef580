/*
 * Sends presses, moves and releases through the offscreen window and checks the focus, caret and
 * selection they leave in the model. Target points come from the current layout, so the text must
 * be rendered before point_at is called. Repeated clicks are told apart by their spot and by the
 * input's clock, which stands still until a test calls advance, so two clicks in a row happen at
 * the same instant. The closing tests call the model directly, without a window.
 */
#include "field_fixture.h"
#include "input/text_input_element_pointer.h"

namespace quillery {
namespace {

using testing::FieldWindow;
using namespace std::chrono_literals;

void click(FieldWindow& w, QPointF at) {
    w->mouse_down_at(at);
    w->mouse_up_at(at);
}

TEST(TextInputPointer, ClickPlacesTheCaretAndFocuses) {
    FieldWindow w({});
    w.set_text("hello world");
    EXPECT_FALSE(w.input->focus_handle.is_focused(w.window()));
    click(w, w.point_at(0, 3));
    EXPECT_TRUE(w.input->focus_handle.is_focused(w.window()));
    EXPECT_EQ(w.input->selected_range, (ByteRange{3, 3}));
    EXPECT_FALSE(w.input->is_selecting);
    // Right of the text and below the input: the end.
    click(w, {w.bounds().right() - 1, w.bounds().center().y()});
    EXPECT_EQ(w.input->caret(), 11u);
}

TEST(TextInputPointer, DoubleClickSelectsTheWordAndAQuickThirdClickKeepsIt) {
    FieldWindow w({});
    w.set_text("hello world again");
    const QPointF in_world = w.point_at(0, 8);
    click(w, in_world);
    click(w, in_world);
    EXPECT_EQ(w.input->selected_range, (ByteRange{6, 11}));
    EXPECT_FALSE(w.input->selection_reversed);
    // A third press at the same spot within 350 ms selects the word again.
    w.advance(349ms);
    click(w, in_world);
    EXPECT_EQ(w.input->selected_range, (ByteRange{6, 11}));
    // Later, the same spot places the caret.
    w.advance(350ms);
    // A press 350 ms after the previous one no longer continues the run, even at the same spot.
    click(w, in_world);
    EXPECT_EQ(w.input->selected_range, (ByteRange{8, 8}));
    // A quick click at another spot places the caret too.
    w.advance(10ms);
    click(w, w.point_at(0, 2));
    EXPECT_EQ(w.input->selected_range, (ByteRange{2, 2}));
}

TEST(TextInputPointer, DoubleClickOnAMaskedInputPlacesTheCaretOnly) {
    FieldWindow w({.masked = true});
    w.set_text("secret word");
    // Offsets in a masked layout count bullet bytes: 3 * 8 is the place before the ninth
    // character, inside "word", where a word selection would have given 7 to 11.
    const QPointF at = w.point_at(0, 3 * 8);
    click(w, at);
    click(w, at);
    EXPECT_EQ(w.input->selected_range, (ByteRange{8, 8}));
}

TEST(TextInputPointer, ClickOnTheRightHalfOfABulletPutsTheCaretAfterIt) {
    FieldWindow w({.masked = true});
    w.set_text("abc");
    const auto& layout = w.layout();
    // The second bullet lies between bytes 3 and 6. At 80 % of its width the right edge is nearer,
    // so the index is 2 and not 1.
    const double left = testing::x_of(layout, 0, 3), right = testing::x_of(layout, 0, 6);
    click(w, {layout.origin_x + left + (right - left) * 0.8, w.bounds().center().y()});
    EXPECT_EQ(w.input->caret(), 2u);
}

TEST(TextInputPointer, ShiftClickExtendsAndDragSelectsPastTheLastLine) {
    FieldWindow w({.multiline = true});
    w.set_text("first line\nsecond line");
    click(w, w.point_at(0, 2));
    // Keeps the next press from counting as a repeat of this one.
    w.advance(1s);
    const QPointF later = w.point_at(1, 3);
    w->draw();
    // Dispatched straight to the window so that the event can carry the shift flag.
    w.window().dispatch_mouse_down({later, qui::MouseButton::Left, {.shift = true}, 1});
    w.window().dispatch_mouse_up({later, qui::MouseButton::Left, {.shift = true}, 1});
    // The earlier caret 2 stays as the anchor; the second line starts at byte 11, so the new end
    // is 11 + 3 = 14.
    EXPECT_EQ(w.input->selected_range, (ByteRange{2, 14}));

    // Drag from the second line upwards and then below the input.
    w.advance(1s);
    w->mouse_down_at(w.point_at(1, 9));
    EXPECT_TRUE(w.input->is_selecting);
    EXPECT_EQ(w.input->selected_range, (ByteRange{20, 20}));
    w->move_to(w.point_at(0, 1));
    EXPECT_EQ(w.input->selected_range, (ByteRange{1, 20}));
    // The moving end is now before the anchor 20, which the range alone cannot tell.
    EXPECT_TRUE(w.input->selection_reversed);
    w->move_to({w.bounds().left() + 5, w.bounds().bottom() + 80});
    // Below the last line the hit is the end of the text, 22, whatever the x. The drag crosses its
    // anchor, so 20 becomes the start.
    EXPECT_EQ(w.input->selected_range, (ByteRange{20, 22}));
    EXPECT_FALSE(w.input->selection_reversed);
    // Released outside the input: the drag ends and moves change nothing more.
    w->mouse_up_at({w.bounds().left() + 5, w.bounds().bottom() + 80});
    EXPECT_FALSE(w.input->is_selecting);
    w->move_to(w.point_at(0, 0));
    EXPECT_EQ(w.input->selected_range, (ByteRange{20, 22}));
}

TEST(TextInputPointer, RightClickFocusesStoresThePointAndLeavesTheSelection) {
    FieldWindow w({});
    w.set_text("hello world");
    w.input->select_range(0, 5);
    const QPointF at = w.point_at(0, 2);
    w->click_at(at, qui::MouseButton::Right);
    EXPECT_TRUE(w.input->focus_handle.is_focused(w.window()));
    ASSERT_TRUE(w.input->context_menu_at);
    EXPECT_EQ(*w.input->context_menu_at, at);
    EXPECT_EQ(w.input->selected_range, (ByteRange{0, 5}));
    // A right press is not remembered, so it cannot become the first half of a double click.
    EXPECT_FALSE(w.input->last_click);
    EXPECT_NE(w->find("dropdown-panel"), nullptr);
}

TEST(TextInputPointer, BeforeTheFirstLayoutHitsAnswerTheStart) {
    TextInput input;
    input.set_input_text("text");
    EXPECT_EQ(input.index_for_point({50, 5}), 0u);
}

TEST(TextInputPointer, WordSelectionUsesTheWordHoldingTheCharacter) {
    struct Case {
        const char* text;
        std::size_t at;
        ByteRange word;
    };
    // Offset 11 is past the last character and takes the word before it, as does the comma at 3.
    // The accented letter has two bytes, so its word ends at 5.
    const Case cases[] = {
        {"hello world", 0, {0, 5}},  {"hello world", 4, {0, 5}},   {"hello world", 6, {6, 11}},
        {"hello world", 11, {6, 11}}, {"caf\xC3\xA9 ok", 3, {0, 5}}, {"one, two", 3, {0, 3}},
    };
    for (const Case& c : cases) {
        TextInput input;
        input.set_input_text(c.text);
        select_word_at(input, c.at);
        EXPECT_EQ(input.selected_range, c.word) << c.text << " at " << c.at;
    }
}

}  // namespace
}  // namespace quillery
