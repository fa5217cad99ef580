/*
 * Checks how a text input's formats become the styled runs of a drawn line, and how a field in a
 * window reacts to actions, keys and the read-only mode. The run tests build a TextInput directly
 * and ask for the runs of one line. That line is given as a byte range, while the lengths that
 * come back count UTF-16 units. The field tests go through a window and need the focus set before
 * an action or key can reach the input.
 */
#include "field_fixture.h"
#include "input/text_input_actions.h"
#include "input/text_input_element_runs.h"
#include "qui/app.h"

namespace quillery {
namespace {

RichText runs_of(std::initializer_list<RichSpan> spans) { return RichText{std::vector<RichSpan>(spans)}; }

// The span lengths in the marks are bytes, and in each call here they add up to the length of the
// text.
std::unique_ptr<TextInput> rich_input(const std::string& text, const RichText& marks) {
    auto input = std::make_unique<TextInput>(TextInputOptions{.multiline = true, .rich = true});
    input->set_input_rich_text(text, marks);
    return input;
}

SpanFormat bold_format() {
    SpanFormat format;
    format.bold = true;
    return format;
}

std::vector<qui::TextRun> runs_for(const TextInput& input, ByteRange line) {
    return text_input_line_runs(input, text_input_display(input), line);
}

TEST(TextInputElementRuns, RichRunsCarryTheirFormats) {
    // Not used by name below, but it lives for the whole test, which compares a run's colour with
    // current_theme().
    testing::FieldWindow theme_holder({});
    const SpanFormat bold = bold_format();
    SpanFormat link, marked;
    link.link = "https://example.org/";
    link.italic = true;
    marked.underline = marked.strike = true;
    auto input = rich_input("b\xC3\xA9 link x", runs_of({{3, bold}, {1, {}}, {4, link}, {1, {}}, {1, marked}}));
    const auto runs = runs_for(*input, {0, 10});
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].length, 2);  // two characters, three bytes
    EXPECT_EQ(runs[0].style.font_weight, 700);
    // A span without bold leaves the weight unset instead of naming a normal weight.
    EXPECT_FALSE(runs[1].style.font_weight);
    EXPECT_EQ(runs[2].length, 4);
    EXPECT_EQ(runs[2].style.color, current_theme().accent);
    EXPECT_EQ(runs[2].style.underline, true);
    EXPECT_EQ(runs[2].style.italic, true);
    EXPECT_EQ(runs[4].style.underline, true);
    EXPECT_EQ(runs[4].style.strikethrough, true);
    // Underline alone must not look like a link: only the link run gets the accent colour.
    EXPECT_FALSE(runs[4].style.color);
}

TEST(TextInputElementRuns, LinesWithoutFormatsUseOnePlainRun) {
    testing::FieldWindow theme_holder({});
    auto input = rich_input("plain\nbold", runs_of({{6, {}}, {4, bold_format()}}));
    // Bytes 0 to 5 leave out the newline, although the plain span of 6 covers it. The second line
    // starts at byte 6.
    const auto first = runs_for(*input, {0, 5});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].length, 5);
    EXPECT_FALSE(first[0].style.font_weight);
    EXPECT_EQ(runs_for(*input, {6, 10}).at(0).style.font_weight, 700);
}

TEST(TextInputElementRuns, CompositionShowsItsLinePlainWithTheComposedTextUnderlined) {
    testing::FieldWindow theme_holder({});
    auto input = rich_input("bold", runs_of({{4, bold_format()}}));
    // Splits "bold" into "b", "ol" and "d", hence three runs of 1, 2 and 1. All of them lose the
    // bold weight while text is being composed.
    input->marked_range = ByteRange{1, 3};
    const auto runs = runs_for(*input, {0, 4});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].length, 1);
    EXPECT_FALSE(runs[0].style.font_weight);
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_EQ(runs[1].style.underline, true);
    EXPECT_FALSE(runs[2].style.underline);
    // Committed: the rich style returns.
    input->marked_range.reset();
    EXPECT_EQ(runs_for(*input, {0, 4}).at(0).style.font_weight, 700);
}

TEST(TextInputElementRuns, FormatTogglesAreBoundOnRichInputsOnly) {
    testing::FieldWindow rich({.rich = true});
    rich.set_text("word");
    rich.input->select_all();
    rich.focus();
    EXPECT_TRUE(rich.window().dispatch_action({"text_input::ToggleBold", {}}));
    EXPECT_TRUE(rich.input->marks->runs.at(0).format.bold);
    rich.save("field_rich_bold_light");
    testing::FieldWindow plain({});
    plain.focus();
    EXPECT_FALSE(plain.window().is_action_available("text_input::ToggleBold"));
    // Copy being available shows that the focus is in the plain field, so ToggleBold is missing
    // because the input isn't rich.
    EXPECT_TRUE(plain.window().is_action_available("text_input::Copy"));
}

TEST(TextInputField, KeysReachTheFocusedInputThroughItsKeyContext) {
    testing::FieldWindow w({});
    // The keys are bound on the application's keymap; the focus then decides which input they
    // reach.
    bind_text_input_keys(qui::App::get().keymap());
    w.set_text("one two");
    std::vector<InputEvent> events;
    auto subscription = w.input->subscribe([&](const InputEvent& event) { events.push_back(event); });
    w.focus();
    w->press("ctrl-a");
    EXPECT_EQ(w.input->selected_range, (ByteRange{0, 7}));
    w->press("enter");
    // Selecting all sends no event here, and Enter in this single-line field submits instead of
    // adding a newline.
    EXPECT_EQ(events, (std::vector<InputEvent>{InputEvent::Submit}));
    EXPECT_EQ(w.input->text(), "one two");
}

TEST(TextInputField, ReadOnlyInputIsDrawnAtSeventyPercentAndStillShowsItsCaret) {
    testing::FieldWindow w({});
    w.set_text("fixed");
    w.input->set_input_read_only(true);
    w.focus();
    EXPECT_DOUBLE_EQ(w->find("field")->style().opacity, 0.7);
    // Read-only keeps the caret so that the user can still see the position, while typed text is
    // dropped.
    EXPECT_TRUE(w.layout().caret);
    w->type("x");
    EXPECT_EQ(w.input->text(), "fixed");
}

}  // namespace
}  // namespace quillery
