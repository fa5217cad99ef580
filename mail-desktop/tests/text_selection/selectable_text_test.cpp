/*
 * Drives a selectable area of text blocks with simulated mouse and key events, and checks the
 * selection's offsets, the copied text, the context menu and the painted highlight. On each render
 * BlocksView starts a selection pass, sends its blocks through it and hands it to selectable_text;
 * the tests then read blocks, anchor and head from the SelectionState. Offsets are bytes that run
 * on across the blocks, so a place in a block is its start plus the byte within it. open() comes
 * first in each test, because positions exist only after a draw. Theme, catalog, key bindings and
 * clipboard are shared by the process.
 */
#include "i18n/translator.h"
#include "qui/app.h"
#include "qui/clipboard.h"
#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "text_selection/selectable_text.h"
#include "input/utf8_offsets.h"
#include "theme/theme.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillery {
namespace {

// Used both to style the blocks and to aim the pointer at the middle of a line, so the two cannot
// drift apart.
constexpr double kLineHeight = 20;

struct BlockSpec {
    std::string text;
    // Decides what a copy puts before this block: a line break when true, a space when false.
    bool starts_new_line = true;
};

// A reader-like view: a column of text blocks, each of them selectable, in
// one selectable area.
class BlocksView : public qui::View {
public:
    explicit BlocksView(std::vector<BlockSpec> specs) : specs_(std::move(specs)) {}

    // Kept in the view and not made in render(), so the selection lives on from one render to the
    // next.
    qui::Entity<SelectionState> selection = qui::make_entity<SelectionState>();

    qui::AnyElement render(qui::Window& window) override {
        const Theme& theme = current_theme();
        // The highlight is the accent at 22% of its opacity. The drawing test mixes its expected
        // colour with the same 0.22, so the two must change together.
        SelectionPass pass = begin_selection_pass(*selection, theme.accent.alpha_mul(0.22f));
        qui::Div column = qui::div().flex_col().gap(8).w(360);
        for (std::size_t i = 0; i < specs_.size(); ++i) {
            // Blocks go through the pass in reading order, which fixes their offsets and the
            // indexes the tests use. The result of child() is dropped, so the call has to add to
            // column itself. The ids "block-0", "block-1" are looked up by the drawing test.
            std::move(column).child(selection_block(pass, std::make_shared<const std::string>(specs_[i].text),
                                         specs_[i].starts_new_line, {}, [i](qui::Text text) -> qui::Text {
                                             return std::move(text).id("block-" + std::to_string(i)).text_size(15).line_height(qui::LineHeight::px(kLineHeight));
                                         }));
        }
        // The paddings of 40 and 30 put the first block 70 px from the window's edges, so presses
        // 20 px above or to the left of it still land in the selectable area. The "elsewhere" box
        // lies outside that area.
        return qui::into_element(qui::div()
                                     .size_full()
                                     .flex_col()
                                     .bg(theme.background)
                                     .text_color(theme.text)
                                     .p(40)
                                     .child(selectable_text(window, qui::into_element(std::move(column)), pass, selection).id("area").p(30).flex_1())
                                     .child(qui::div().id("elsewhere").w(100).h(30)));
    }

private:
    std::vector<BlockSpec> specs_;
};

class SelectableTextTest : public ::testing::Test {
protected:
    // Done once for the suite. The copy and select-all keys are bound here for the
    // "SelectableText" key context, and the tests that press them rely on it.
    static void SetUpTestSuite() {
        qui::testing::ensure_app();
        qui::App::get().keymap().bind("ctrl-c", "text_input::Copy", "SelectableText");
        qui::App::get().keymap().bind("ctrl-a", "text_input::SelectAll", "SelectableText");
    }

    // Builds a new view and window, so a test may call it again in a loop and start without a
    // selection. The theme goes in before the first draw, which reads it.
    void open(std::vector<BlockSpec> specs, bool dark = false) {
        install_theme(build_theme(dark, 0));
        view_ = std::make_shared<BlocksView>(std::move(specs));
        window_ = std::make_unique<qui::testing::TestWindow>(view_, QSize(600, 400));
        window_->draw();
    }
    // The drawing test ends with the dark theme installed, so the light one is put back.
    void TearDown() override { install_theme(build_theme(false, 0)); }

    SelectionState& state() { return *view_->selection; }
    const SelectionBlock& block(std::size_t index) { return state().blocks.at(index); }

    // A point just right of the caret position before `byte`, mid-line.
    QPointF point_at(std::size_t index, std::size_t byte, int line = 0) {
        const SelectionBlock& b = block(index);
        const QPointF caret = b.layout->shaped->position_for_index(utf16_length(*b.text, byte));
        return b.layout->bounds.topLeft() + QPointF(caret.x() + 1, kLineHeight * line + kLineHeight / 2);
    }
    // The press at `from` sets the anchor and the move sets the head, so a drag that goes
    // backwards leaves the anchor after the head.
    void drag(QPointF from, QPointF to) {
        window_->mouse_down_at(from);
        window_->window().dispatch_mouse_move({to, qui::MouseButton::Left, {}});
        window_->draw();
        window_->mouse_up_at(to);
    }
    // The click count is 1 in both events, so a press soon after another one is not taken for a
    // double click.
    void shift_press(QPointF at) {
        qui::Modifiers shift;
        shift.shift = true;
        window_->window().dispatch_mouse_down({at, qui::MouseButton::Left, shift, 1});
        window_->window().dispatch_mouse_up({at, qui::MouseButton::Left, shift, 1});
        window_->draw();
    }
    QString clipboard_text() {
        const auto item = qui::read_clipboard();
        return item ? item->text : QString();
    }
    // Writes a picture for people to look at; no test compares it with anything.
    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window_->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + name + ".png");
    }

    std::shared_ptr<BlocksView> view_;
    std::unique_ptr<qui::testing::TestWindow> window_;
};

TEST_F(SelectableTextTest, DraggingAcrossBlocksSelectsAndCopiesBothParts) {
    open({{"Hello world"}, {"Second line here"}});
    // Byte 6 is the "w" of "world" in the first block and the end of "Second" in the other.
    drag(point_at(0, 6), point_at(1, 6));
    EXPECT_EQ(state().anchor, 6u);
    EXPECT_EQ(state().head, block(1).start + 6);
    EXPECT_FALSE(state().dragging);
    // The key binding below works only while the area has the focus, which the press must have
    // given it.
    EXPECT_TRUE(state().focus_handle->is_focused(window_->window()));

    window_->press("ctrl-c");
    EXPECT_EQ(clipboard_text(), "world\nSecond");

    // After the release, moving the pointer no longer selects.
    window_->window().dispatch_mouse_move({point_at(1, 12), qui::MouseButton::Left, {}});
    EXPECT_EQ(state().head, block(1).start + 6);
}

TEST_F(SelectableTextTest, BlocksOnTheSameLineAreCopiedWithASpace) {
    open({{"Hello world"}, {"Second line here", false}});
    drag(point_at(1, 6), point_at(0, 6));  // dragging backwards
    // The anchor lies after the head here, yet the copy still has to come out in reading order.
    EXPECT_GT(state().anchor, state().head);
    window_->press("ctrl-c");
    EXPECT_EQ(clipboard_text(), "world Second");
}

TEST_F(SelectableTextTest, DraggingBelowEveryBlockSelectsToTheEndOfTheLastOne) {
    open({{"alpha"}, {"beta"}});
    window_->mouse_down_at(point_at(0, 2));
    // The point is near the bottom of the 400 px window, below both blocks, so the head has to
    // stop at the end of the last one.
    window_->window().dispatch_mouse_move({QPointF(300, 390), qui::MouseButton::Left, {}});
    EXPECT_EQ(state().head, block(1).end());
    window_->mouse_up_at(QPointF(300, 390));
    EXPECT_EQ(selected_text(state()), "pha\nbeta");
}

TEST_F(SelectableTextTest, PressesAroundTheTextPlaceTheCaret) {
    open({{"short"}, {"a line long enough to wrap onto a second row of this narrow block"}});
    const QRectF first = block(0).layout->bounds;
    const QRectF second = block(1).layout->bounds;
    ASSERT_GE(block(1).layout->shaped->row_count(), 2);
    // An x far past the right edge gives the last index of the first row. It comes in UTF-16 units
    // and is turned into bytes to match the selection's offsets.
    const std::size_t first_row_end =
        utf8_offset_of_utf16(*block(1).text, block(1).layout->shaped->index_for_position({1e4, kLineHeight / 2}));
    struct Case {
        const char* name;
        QPointF at;
        std::size_t expected;
    };
    // A press beside the text goes to the nearest end of its row. One in the 8 px gap takes the
    // end of the block above, although its x is close to the start of the line.
    const std::vector<Case> cases = {
        {"above every block", QPointF(first.left() + 10, first.top() - 20), 0},
        {"below every block", QPointF(second.left() + 10, second.bottom() + 30), block(1).end()},
        {"right of a short line", QPointF(first.left() + 300, first.center().y()), block(0).end()},
        {"right of the block", QPointF(first.right() + 10, first.center().y()), block(0).end()},
        {"right of a wrapped row", QPointF(second.right() - 1, second.top() + kLineHeight / 2), block(1).start + first_row_end},
        {"left of a block", QPointF(first.left() - 20, first.center().y()), 0},
        {"in the gap between blocks", QPointF(first.left() + 10, first.bottom() + 4), block(0).end()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_->click_at(c.at);
        EXPECT_EQ(state().anchor, c.expected);
        EXPECT_EQ(state().head, c.expected);
    }
}

TEST_F(SelectableTextTest, DoubleClickSelectsAWordAndTripleClickTheBlock) {
    open({{"first block"}, {"we say wow!! again"}});
    const QPointF on_mark = point_at(1, 10);  // the first "!"
    window_->mouse_down_at(on_mark);
    window_->mouse_up_at(on_mark);
    // The second press is left down while the next checks run, to show that a move with the button
    // held does not change a double-click selection.
    window_->mouse_down_at(on_mark);
    // Byte 10 is the first "!", and the word there is the run of marks, without the "wow" before
    // it.
    EXPECT_EQ(selected_text(state()), "!!");
    EXPECT_FALSE(state().dragging);
    window_->window().dispatch_mouse_move({point_at(0, 2), qui::MouseButton::Left, {}});
    EXPECT_EQ(selected_text(state()), "!!");  // a double click does not drag
    window_->mouse_up_at(on_mark);
    // A third press on the same spot makes it a triple click, so a press anywhere else must not
    // come between.
    window_->mouse_down_at(on_mark);
    window_->mouse_up_at(on_mark);
    EXPECT_EQ(state().anchor, block(1).start);
    EXPECT_EQ(state().head, block(1).end());
    EXPECT_EQ(selected_text(state()), "we say wow!! again");
}

TEST_F(SelectableTextTest, ShiftClickExtendsFromTheAnchorAndAPlainClickClears) {
    open({{"one two three"}, {"four five"}});
    drag(point_at(0, 4), point_at(0, 7));
    // The anchor stays at byte 4, the start of "two", and the head moves to the end of "four" in
    // the next block.
    shift_press(point_at(1, 4));
    EXPECT_EQ(state().anchor, 4u);
    EXPECT_EQ(selected_text(state()), "two three\nfour");

    // The selection survives renders that draw the same blocks.
    view_->notify();
    window_->draw();
    EXPECT_EQ(selected_text(state()), "two three\nfour");

    window_->click_at(point_at(0, 2));
    EXPECT_FALSE(state().has_selection());
    EXPECT_EQ(state().head, 2u);
    shift_press(point_at(0, 8));  // without a selection: a plain click
    EXPECT_EQ(state().anchor, 8u);
    EXPECT_EQ(state().head, 8u);
}

TEST_F(SelectableTextTest, CopyWithoutASelectionLeavesTheClipboardAlone) {
    open({{"text\xC2\xA0with a no-break space"}});
    // A known text goes in first, so that a copy which wrongly wrote an empty string would show.
    qui::write_clipboard({"kept", std::nullopt});
    window_->click_at(point_at(0, 3));
    window_->press("ctrl-c");
    EXPECT_EQ(clipboard_text(), "kept");

    window_->press("ctrl-a");
    EXPECT_EQ(state().selection(), (OffsetRange{0, block(0).end()}));
    window_->press("ctrl-c");
    // The no-break space is two bytes in the block's text and counts as such in the offsets, but
    // is copied as an ordinary space.
    EXPECT_EQ(clipboard_text(), "text with a no-break space");
}

TEST_F(SelectableTextTest, ContextMenuCopiesAndSelectsAll) {
    open({{"Hello world"}, {"Second line"}});
    drag(point_at(0, 0), point_at(0, 5));
    // The right press falls inside the selected "Hello" and must neither clear nor move the
    // selection.
    window_->mouse_down_at(point_at(0, 2), qui::MouseButton::Right);
    window_->mouse_up_at(point_at(0, 2), qui::MouseButton::Right);
    ASSERT_NE(window_->find("dropdown-panel"), nullptr);
    EXPECT_EQ(window_->bounds("dropdown-panel")->topLeft(), point_at(0, 2));
    EXPECT_GE(window_->bounds("dropdown-panel")->width(), 220);
    EXPECT_EQ(selected_text(state()), "Hello");  // the selection stays
    // The shortcut is the last child of a menu row. The cast to a reference throws if that child
    // is not a text, so a changed row layout fails the test.
    const auto hint = [&](const std::string& id) {
        return dynamic_cast<const qui::Text&>(*window_->find(id)->child_elements().back()).content();
    };
    EXPECT_EQ(hint("selection-copy"), "CTRL+C");
    EXPECT_EQ(hint("selection-all"), "CTRL+A");
    save("selection_menu_light");

    window_->click("selection-copy");
    EXPECT_EQ(clipboard_text(), "Hello");
    EXPECT_EQ(window_->find("dropdown-panel"), nullptr);
    EXPECT_EQ(selected_text(state()), "Hello");

    // A plain click clears the selection first, so the menu opened next has its copy row dimmed.
    window_->click_at(point_at(1, 3));
    window_->click_at(point_at(1, 3), qui::MouseButton::Right);
    EXPECT_EQ(window_->find("selection-copy")->style().opacity, 0.45);  // nothing to copy
    window_->click("selection-all");
    EXPECT_EQ(window_->find("dropdown-panel"), nullptr);
    EXPECT_EQ(selected_text(state()), "Hello world\nSecond line");
}

TEST_F(SelectableTextTest, PressesOutsideThePanelCloseTheMenu) {
    open({{"Hello world"}});
    // The button is not released, so a drag is still going on when the right press arrives.
    window_->mouse_down_at(point_at(0, 1));
    ASSERT_TRUE(state().dragging);
    window_->click_at(point_at(0, 3), qui::MouseButton::Right);  // opening the menu ends the drag
    EXPECT_FALSE(state().dragging);
    ASSERT_NE(window_->find("dropdown-panel"), nullptr);
    window_->click("elsewhere");
    EXPECT_EQ(window_->find("dropdown-panel"), nullptr);

    // A right press elsewhere on the text (left of the panel) moves the menu there.
    window_->click_at(point_at(0, 8), qui::MouseButton::Right);
    window_->click_at(point_at(0, 3), qui::MouseButton::Right);
    ASSERT_NE(window_->find("dropdown-panel"), nullptr);
    EXPECT_EQ(window_->bounds("dropdown-panel")->topLeft(), point_at(0, 3));

    // Presses on the panel itself leave the selection underneath alone.
    const std::size_t head = state().head;
    window_->click_at(window_->bounds("dropdown-panel")->topLeft() + QPointF(3, 3));
    EXPECT_NE(window_->find("dropdown-panel"), nullptr);
    EXPECT_EQ(state().head, head);
}

TEST_F(SelectableTextTest, MenuNearTheWindowCornerStaysInside) {
    open({{"Hello world"}});
    // The position is set directly, 5 px from the window's corner, where a panel at least 220 px
    // wide cannot fit. It has to move back to 8 px from each edge: 600 - 8 = 592 and 400 - 8 =
    // 392.
    state().menu_position = QPointF(595, 395);
    view_->notify();
    const QRectF panel = *window_->bounds("dropdown-panel");
    EXPECT_DOUBLE_EQ(panel.right(), 592);
    EXPECT_DOUBLE_EQ(panel.bottom(), 392);
}

TEST_F(SelectableTextTest, MenuLabelsFollowTheLanguage) {
    install_catalog(load_catalog("en"));
    open({{"Hello world"}});
    window_->click_at(point_at(0, 3), qui::MouseButton::Right);
    const qui::Element& row = *window_->find("selection-copy");
    // Follows the row's structure: its second child holds the label as its first child.
    const qui::Element& label = *row.child_elements().at(1)->child_elements().at(0);
    EXPECT_EQ(dynamic_cast<const qui::Text&>(label).content(), "Copy");
    install_catalog(load_catalog("it"));
}

// Every label shows whole beside its shortcut: the panel keeps its usual
// width where they fit and grows where a language needs more.
TEST_F(SelectableTextTest, MenuLabelsShowWholeInEveryLanguage) {
    const struct {
        const char* language;
        const char* select_all;
    } cases[] = {{"it", "Seleziona tutto"}, {"en", "Select All"}, {"de", "Alles auswählen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        install_catalog(load_catalog(c.language));
        open({{"Hello world"}});
        window_->click_at(point_at(0, 3), qui::MouseButton::Right);
        qui::Element* panel = window_->find("dropdown-panel");
        ASSERT_TRUE(panel);
        EXPECT_GE(panel->bounds().width(), 220);
        std::vector<qui::Text*> texts;
        // A std::function, because the lambda calls itself. It visits parents before children and
        // rows in order, so the texts come as label, shortcut, label, shortcut, and index 2 is the
        // select-all label.
        std::function<void(qui::Element&)> walk = [&](qui::Element& e) {
            if (auto* text = dynamic_cast<qui::Text*>(&e)) texts.push_back(text);
            for (const auto& child : e.child_elements()) walk(*child);
        };
        walk(*panel);
        ASSERT_EQ(texts.size(), 4u);  // two labels, two shortcuts
        EXPECT_EQ(texts[2]->content().toStdString(), c.select_all);
        for (qui::Text* text : texts) {
            text->painted_area();  // shaped as painted in its box
            ASSERT_TRUE(text->shaped());
            EXPECT_FALSE(text->shaped()->truncated()) << text->content().toStdString();
        }
    }
    install_catalog(load_catalog("it"));
}

// The share of pixels in a box that show the highlight over the background.
double highlighted_share(const QImage& image, QRectF box, QColor expected) {
    int hits = 0, total = 0;
    for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y)
        for (int x = static_cast<int>(box.left()); x < static_cast<int>(box.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            // A difference of 3 per channel allows for rounding when the colours are mixed; pixels
            // touched by letters fall outside it.
            if (std::abs(c.red() - expected.red()) <= 3 && std::abs(c.green() - expected.green()) <= 3 &&
                std::abs(c.blue() - expected.blue()) <= 3)
                ++hits;
        }
    // A box that covers no pixels gives 0 instead of a division by zero.
    return total ? static_cast<double>(hits) / total : 0;
}

TEST_F(SelectableTextTest, SelectedTextIsDrawnOnTheHighlightInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        open({{"nothing selected here"}, {"partly selected text"}}, dark);
        drag(point_at(1, 7), point_at(1, 15));
        ASSERT_EQ(selected_text(state()), "selected");

        const QImage image = window_->render();
        save(dark ? "selection_dark" : "selection_light");
        const Theme& theme = current_theme();
        const QColor background = theme.background.to_qcolor();
        const QColor accent = theme.accent.to_qcolor();
        // The usual mix of a see-through colour over a solid one. With a = 0.22, a background
        // channel of 1.0 and an accent channel of 0.3 give 0.78 + 0.066 = 0.846.
        const double a = accent.alphaF() * 0.22;
        const QColor blended = QColor::fromRgbF(static_cast<float>(background.redF() * (1 - a) + accent.redF() * a),
                                                static_cast<float>(background.greenF() * (1 - a) + accent.greenF() * a),
                                                static_cast<float>(background.blueF() * (1 - a) + accent.blueF() * a));
        const QRectF second = *window_->bounds("block-1");
        // point_at() adds 1 px to the caret position. The boxes below allow for it and stop short
        // of the selection's edges, so smoothed edge pixels are not counted.
        const double from = point_at(1, 7).x(), to = point_at(1, 15).x() - 1;
        // Six pixels are cut off above and below, which leaves the middle 8 px of the 20 px line.
        const QRectF selected(from + 1, second.top() + 6, to - from - 2, kLineHeight - 12);
        const QRectF unselected(second.left(), second.top() + 6, from - second.left() - 2, kLineHeight - 12);
        // Letters cover part of the selected box, so a quarter of its pixels is enough; outside
        // the selection not one pixel may have the highlight's colour.
        EXPECT_GT(highlighted_share(image, selected, blended), 0.25);
        EXPECT_EQ(highlighted_share(image, unselected, blended), 0);
        EXPECT_EQ(highlighted_share(image, window_->bounds("block-0")->adjusted(0, 6, 0, -6), blended), 0);
    }
}

}  // namespace
}  // namespace quillery
