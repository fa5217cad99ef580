/*
 * Opens the text field's context menu by right click or Shift+F10 and checks its rows, their
 * state, its place in the window and what each entry does to the input. The input's
 * context_menu_at is the shared state: it holds the point while the menu is open and is empty once
 * it is closed. The helpers read the drawn "dropdown-panel" back from the window, so what they
 * report is what was last drawn. Tests set the clipboard themselves wherever the state of the
 * paste row matters.
 */
#include "field_fixture.h"
#include "i18n/translator.h"
#include "input/text_input_context_menu.h"
#include "qui/clipboard.h"
#include "qui/platform_input.h"
#include "qui/window.h"

#include <functional>
#include <vector>

namespace quillery {
namespace {

using testing::FieldWindow;

// The ids of the menu's rows in order; "|" for the separator.
std::vector<std::string> menu_rows(qui::testing::TestWindow& w) {
    // Stays empty when no menu is open. A row without an id is taken for the separator.
    std::vector<std::string> rows;
    qui::Element* panel = w.find("dropdown-panel");
    if (!panel) return rows;
    for (const auto& child : panel->child_elements()) rows.push_back(child->element_id().empty() ? "|" : child->element_id());
    return rows;
}

// The texts inside an element, depth first.
std::vector<QString> texts_in(const qui::Element& element) {
    std::vector<QString> out;
    // Held in a std::function so that the lambda can call itself by name.
    std::function<void(const qui::Element&)> walk = [&](const qui::Element& e) {
        if (const auto* text = dynamic_cast<const qui::Text*>(&e)) out.push_back(text->content());
        for (const auto& child : e.child_elements()) walk(*child);
    };
    walk(element);
    return out;
}

// A row counts as enabled when it has a click handler. A missing row also gives false, so this
// alone doesn't prove that a disabled row is there.
bool enabled(qui::testing::TestWindow& w, const std::string& id) {
    const qui::Element* row = w.find(id);
    const qui::Interactivity* interactive = row ? row->interactivity_if_any() : nullptr;
    return interactive && !interactive->click.empty();
}

QString read_clipboard_text() {
    const auto item = qui::read_clipboard();
    return item ? item->text : QString();
}

void open_menu(FieldWindow& w) { w->click_at(w.point_at(0, 1), qui::MouseButton::Right); }

TEST(TextInputContextMenu, EntriesFollowTheInputsModes) {
    struct Case {
        bool read_only, masked;
        std::vector<std::string> rows;
    };
    // Read-only drops the entries that change the text, and masked drops those that would put the
    // secret on the clipboard. With both, only the separator and select all remain.
    const Case cases[] = {
        {false, false, {"input-cut", "input-copy", "input-paste", "|", "input-select-all"}},
        {true, false, {"input-copy", "|", "input-select-all"}},
        {false, true, {"input-paste", "|", "input-select-all"}},
        {true, true, {"|", "input-select-all"}},
    };
    for (const Case& c : cases) {
        FieldWindow w({.masked = c.masked});
        w.set_text("some text");
        w.input->set_input_read_only(c.read_only);
        open_menu(w);
        EXPECT_EQ(menu_rows(*w), c.rows) << "read only " << c.read_only << ", masked " << c.masked;
    }
}

TEST(TextInputContextMenu, EntriesAreEnabledByTheSelectionTheClipboardAndTheContent) {
    FieldWindow w({});
    // The field is empty and nothing is selected, so the clipboard text can enable the paste row
    // and no other.
    qui::write_clipboard({QStringLiteral("pasted"), std::nullopt});
    open_menu(w);
    EXPECT_FALSE(enabled(*w, "input-cut"));
    EXPECT_FALSE(enabled(*w, "input-copy"));
    EXPECT_TRUE(enabled(*w, "input-paste"));
    EXPECT_FALSE(enabled(*w, "input-select-all"));
    w.save("context_menu_empty_light");

    // The menu opened above stays open while the text, selection and clipboard change. The next
    // draw has to turn every row's state around, and a clipboard item with empty text counts as
    // nothing to paste.
    w.input->set_input_text("hello");
    w.input->select_range(0, 2);
    qui::write_clipboard({QString(), std::nullopt});
    w->draw();
    EXPECT_TRUE(enabled(*w, "input-cut"));
    EXPECT_TRUE(enabled(*w, "input-copy"));
    EXPECT_FALSE(enabled(*w, "input-paste"));
    EXPECT_TRUE(enabled(*w, "input-select-all"));
    const std::vector<QString> cut = texts_in(*w->find("input-cut"));
    // The rows are expected in Italian, so a test that installs another catalogue has to put this
    // one back.
    EXPECT_EQ(cut, (std::vector<QString>{"Taglia", "CTRL+X"}));
    EXPECT_EQ(texts_in(*w->find("input-select-all")), (std::vector<QString>{"Seleziona tutto", "CTRL+A"}));
}

TEST(TextInputContextMenu, OpensAtThePointerAndStaysInsideTheWindow) {
    FieldWindow w({}, 300, true);
    w.set_text("hello");
    const QPointF at = w.point_at(0, 2);
    w->click_at(at, qui::MouseButton::Right);
    const QRectF panel = *w->bounds("dropdown-panel");
    // With room to spare, the panel's top left corner is exactly the pointer's position.
    EXPECT_EQ(panel.topLeft(), at);
    EXPECT_EQ(panel.width(), kContextMenuWidth);
    w.save("context_menu_dark");

    // Near the bottom right corner the whole panel shows, 8 px from the edges.
    w.input->context_menu_at = QPointF(595, 395);
    // The point was written straight into the field, so the input has to announce the change
    // before the panel's new bounds are read.
    w.input->notify();
    const QRectF moved = *w->bounds("dropdown-panel");
    // Opening at x = 595 would run past the 600 px wide window, so the panel is pushed back until
    // its right edge is at 592.
    EXPECT_DOUBLE_EQ(moved.right(), 600 - 8);
    EXPECT_DOUBLE_EQ(moved.bottom(), 400 - 8);
    EXPECT_EQ(moved.width(), kContextMenuWidth);
}

TEST(TextInputContextMenu, PressOutsideClosesAndARightPressOnTheInputReopensAtTheNewPoint) {
    FieldWindow w({});
    w.set_text("hello world");
    w->click_at(w.point_at(0, 9), qui::MouseButton::Right);
    ASSERT_TRUE(w.input->context_menu_at);
    // Left of the panel, which hangs from the first point.
    const QPointF elsewhere = w.point_at(0, 2);
    // One right press does both: the open menu closes and a new one opens at this point. If the
    // press were only swallowed by closing, context_menu_at would be empty.
    w->click_at(elsewhere, qui::MouseButton::Right);
    ASSERT_TRUE(w.input->context_menu_at);
    EXPECT_EQ(*w.input->context_menu_at, elsewhere);
    w->click_at({500, 350});
    EXPECT_FALSE(w.input->context_menu_at);
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);
}

// Shift+F10 opens it under the field, the focus staying in the field until
// an arrow enters the menu; Enter runs the entry and the field has the focus again.
TEST(TextInputContextMenu, OpensFromTheKeyboardUnderTheField) {
    FieldWindow w({});
    // With an empty clipboard and no selection, cut, copy and paste are all disabled. The first
    // Down therefore lands on select all.
    qui::write_clipboard({QString(), std::nullopt});
    w.set_text("hello");
    w.window().focus(w.input->focus_handle);
    qui::testing::PlatformInput input(w.window(), [&] { w->draw(); });
    input.key("shift-f10");
    ASSERT_TRUE(w.input->context_menu_at);
    EXPECT_EQ(*w.input->context_menu_at, w->bounds("field")->bottomLeft());
    EXPECT_TRUE(w.input->focus_handle.is_focused(w.window()));
    input.key("down");
    ASSERT_EQ(w.window().focused_element()->element_id(), "input-select-all");
    input.key("enter");
    // The five bytes of "hello", which shows that Enter ran the entry and didn't just close the
    // menu.
    EXPECT_EQ(w.input->selected_range, (ByteRange{0, 5}));
    EXPECT_FALSE(w.input->context_menu_at);
    EXPECT_TRUE(w.input->focus_handle.is_focused(w.window()));
}

TEST(TextInputContextMenu, PasteClosesTheMenuFirstThenInsertsAtTheSelection) {
    FieldWindow w({});
    qui::write_clipboard({QStringLiteral("big"), std::nullopt});
    w.set_text("a small dog");
    w.input->select_range(2, 7);
    open_menu(w);
    // Starts as true, so the test also fails if no Changed event arrives.
    bool open_at_change = true;
    auto subscription = w.input->subscribe([&](const InputEvent& event) {
        if (event == InputEvent::Changed) open_at_change = w.input->context_menu_at.has_value();
    });
    w->click("input-paste");
    EXPECT_EQ(w.input->text(), "a big dog");
    EXPECT_FALSE(open_at_change);
    EXPECT_EQ(w->find("dropdown-panel"), nullptr);
}

TEST(TextInputContextMenu, CopyCutAndSelectAllRunOnTheInput) {
    FieldWindow w({});
    w.set_text("cut me");
    w.input->select_range(0, 3);
    open_menu(w);
    // The press on the panel lies over the input; it must not move the caret.
    w->click("input-copy");
    EXPECT_EQ(read_clipboard_text(), "cut");
    EXPECT_EQ(w.input->selected_range, (ByteRange{0, 3}));
    // Copy closed the menu but kept the selection, so cut works on the same three bytes.
    open_menu(w);
    w->click("input-cut");
    EXPECT_EQ(w.input->text(), " me");
    open_menu(w);
    w->click("input-select-all");
    // What is left is " me", three bytes with the leading space.
    EXPECT_EQ(w.input->selected_range, (ByteRange{0, 3}));
    EXPECT_FALSE(w.input->context_menu_at);
}

TEST(TextInputContextMenu, LabelsFollowTheLanguageAndHintsStay) {
    // The catalogue stays installed after the test ends, which is why Italian is loaded again on
    // the last line.
    install_catalog(load_catalog("en"));
    FieldWindow w({});
    w.set_text("text");
    w.input->select_all();
    open_menu(w);
    EXPECT_EQ(texts_in(*w->find("input-copy")), (std::vector<QString>{"Copy", "CTRL+C"}));
    install_catalog(load_catalog("it"));
}

}  // namespace
}  // namespace quillery
