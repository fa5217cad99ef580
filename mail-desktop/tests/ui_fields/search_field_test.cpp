/*
 * Checks the search field, a clickable frame around a text input whose last slot changes with the
 * content: a shortcut hint while empty, a clear button once there is text. The fixture owns the
 * input and renders the field around it, so tests act through the window and then read either the
 * element tree or the input itself. Both appearances are covered. A separate test pins down how
 * keystroke names become the shown label.
 */
#include "input/search_field.h"

#include "qui/text.h"
#include "ui/shortcut_label.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

// Returns an empty string for an element that is not text, so the last slot can be compared with
// the hint even when it holds the clear button.
QString text_of(const qui::Element& element) {
    const auto* text = dynamic_cast<const qui::Text*>(&element);
    return text ? text->content() : QString();
}

struct SearchFixture {
    // Declared before the widget because members are initialised in that order, and the widget's
    // render callback uses the input. The callback also captures the fixture's address, so a
    // fixture must stay where it was built.
    TextInputHandle input = qui::make_entity<TextInput>(TextInputOptions{.placeholder = "Cerca un provider"});
    ThemedWidget widget;

    explicit SearchFixture(bool dark)
        : widget(dark, [this](qui::Window& window) {
              return qui::into_element(
                  qui::div().flex_col().w(300).p(10).child(search_field(window, "provider-search", input, "cmd-k")));
          }) {}
    // Looks the element up again on each call, so no reference has to be kept across a render that
    // changes the field's children.
    qui::Element& field() { return widget.element("provider-search"); }
    qui::Element& last_child() { return *field().child_elements().back(); }
    bool has_clear() { return widget.window().find("provider-search-clear") != nullptr; }
    bool focused() { return input->focus_handle.is_focused(widget.window().window()); }
};

class SearchField : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

TEST_P(SearchField, EmptyFieldShowsGlassInputAndShortcutHint) {
    SearchFixture f(dark());
    const Theme& theme = current_theme();
    qui::Element& field = f.field();
    EXPECT_DOUBLE_EQ(field.bounds().height(), 38);
    EXPECT_DOUBLE_EQ(field.style().padding.left, 12);
    EXPECT_DOUBLE_EQ(field.style().padding.right, 12);
    EXPECT_DOUBLE_EQ(field.style().gap_x, 8);
    EXPECT_EQ(field.style().cursor, qui::Cursor::Text);
    ASSERT_EQ(field.child_elements().size(), 3u);
    qui::Element& glass = *field.child_elements()[0];
    EXPECT_EQ(glass.bounds().size(), QSizeF(13, 13));
    EXPECT_EQ(glass.text_style().color, theme.text_muted);
    EXPECT_DOUBLE_EQ(field.child_elements()[1]->style().flex_grow, 1);
    // The hint is the third child, after the glass and the growing input. Its zero shrink factor
    // keeps it at full width when space runs short.
    qui::Element& hint = f.last_child();
    EXPECT_EQ(text_of(hint), "CTRL+K");
    EXPECT_DOUBLE_EQ(hint.text_style().font_size, 12);
    EXPECT_EQ(hint.text_style().color, theme.text_muted);
    EXPECT_DOUBLE_EQ(hint.style().flex_shrink, 0);
    EXPECT_FALSE(f.has_clear());
    f.widget.keep_png(std::string("search_field_empty_") + appearance_name(dark()));
}

TEST_P(SearchField, TypingSwapsTheHintForAClearButtonThatEmptiesTheInputOnly) {
    SearchFixture f(dark());
    f.widget.window().click("provider-search");
    EXPECT_TRUE(f.focused()) << "a click on the frame focuses the input";
    // Draws a frame with the focus already in place before the key is typed.
    f.widget.window().render();
    f.widget.window().type("g");
    ASSERT_EQ(f.input->text(), "g");
    ASSERT_TRUE(f.has_clear());
    // Still three children: the clear button takes the hint's place instead of being added beside
    // it.
    EXPECT_EQ(f.field().child_elements().size(), 3u);
    EXPECT_NE(text_of(f.last_child()), "CTRL+K");
    qui::Element& clear = f.widget.element("provider-search-clear");
    EXPECT_EQ(clear.style().cursor, qui::Cursor::Pointer);
    EXPECT_EQ(clear.child_elements().front()->text_style().color, current_theme().text_muted);
    EXPECT_DOUBLE_EQ(clear.child_elements().front()->bounds().width(), 14);
    f.widget.keep_png(std::string("search_field_filled_") + appearance_name(dark()));

    // With the focus elsewhere, clearing must not pull it back to the input.
    f.widget.window().window().blur();
    // The button sits inside the frame, whose own click focuses the input, so this click must not
    // trigger the frame's handler as well.
    f.widget.window().click("provider-search-clear");
    EXPECT_EQ(f.input->text(), "");
    EXPECT_FALSE(f.focused()) << "the frame's focusing click did not run";
    EXPECT_FALSE(f.has_clear());
    EXPECT_EQ(text_of(f.last_child()), "CTRL+K");
    EXPECT_TRUE(f.input->undo_stack.empty()) << "clearing drops the undo history";
}

INSTANTIATE_TEST_SUITE_P(Appearance, SearchField, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

// A modifier is rewritten together with its dash, so "cmd-shift-r" becomes "CTRL+SHIFT+R".
// Matching is case-sensitive and covers cmd, shift and alt: "ctrl-x" and "Cmd-k" keep their dash
// and are merely upper-cased. Upper-casing can lengthen the label, as ß turns into SS.
TEST(ShortcutLabel, RewritesOnlyTheThreeModifiersThenUpperCases) {
    struct Case {
        const char* keystroke;
        const char* shown;
    };
    for (const Case& c : {Case{"cmd-k", "CTRL+K"}, Case{"cmd-,", "CTRL+,"}, Case{"cmd-shift-r", "CTRL+SHIFT+R"},
                          Case{"cmd-shift-x", "CTRL+SHIFT+X"}, Case{"alt-f4", "ALT+F4"}, Case{"ctrl-x", "CTRL-X"},
                          Case{"Cmd-k", "CMD-K"}, Case{"escape", "ESCAPE"}, Case{"", ""},
                          Case{"cmd-ß", "CTRL+SS"}})
        EXPECT_EQ(shortcut_label(c.keystroke), QString::fromUtf8(c.shown)) << c.keystroke;
}

}  // namespace
}  // namespace quillery::test
