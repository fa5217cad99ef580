/*
 * Tests formatting in rich inputs: toggles, links, lists, clipboard transfer and HTML output. The
 * marks are a list of runs, pairs of byte length and format, that must cover the text exactly and
 * end between characters. Edits change text and runs together, so most tests compare both and
 * often the undo steps as well. Neighbouring runs with equal formats are expected merged, which
 * makes the exact comparisons possible. Runs from outside that do not fit are dropped while their
 * text is kept.
 */
#include "input_fixture.h"
#include "rich/rich_text_json.h"

namespace quillery {
namespace {

using testing::InputTest;

// Multi-line as well, since lists and pasted formatting are tested with it.
const TextInputOptions kRich{.multiline = true, .rich = true};

// Starts from a default format without a link and switches on the given marks.
SpanFormat with(std::initializer_list<MarkKind> kinds) {
    SpanFormat format;
    for (MarkKind kind : kinds) format.set_flag(kind, true);
    return format;
}
SpanFormat bold() { return with({MarkKind::Bold}); }
SpanFormat italic() { return with({MarkKind::Italic}); }
SpanFormat linked(std::string link) {
    SpanFormat format;
    format.link = std::move(link);
    return format;
}

RichText runs(std::initializer_list<RichSpan> spans) { return RichText{spans}; }

TEST_F(InputTest, ToggleOverAPartlyBoldSelectionMakesItAllBoldThenNone) {
    TextInput& input = make("plain bold", kRich);
    input.select_range(6, 10);
    input.toggle_format(MarkKind::Bold);
    EXPECT_EQ(*input.marks, runs({{6, {}}, {4, bold()}}));
    // Bytes 3 to 6 are plain and the rest bold, so the selection does not count as bold and the
    // toggle adds bold to all of it. The two bold parts then merge into one run of 7.
    input.select_range(3, 10);
    EXPECT_FALSE(input.selection_format()->bold);
    input.toggle_format(MarkKind::Bold);
    EXPECT_EQ(*input.marks, runs({{3, {}}, {7, bold()}}));
    EXPECT_TRUE(input.selection_format()->bold);
    input.toggle_format(MarkKind::Bold);
    EXPECT_EQ(*input.marks, runs({{10, {}}}));
    EXPECT_EQ(input.undo_stack.size(), 3u);
    input.undo();
    EXPECT_EQ(*input.marks, runs({{3, {}}, {7, bold()}}));
    // Three toggles and one undo.
    EXPECT_EQ(std::count(events.begin(), events.end(), InputEvent::Changed), 4);
}

// The format of a selection is what its runs have in common. From 0 to 4 both share the link but
// not bold, from 2 to 6 both are bold but the link ends, and across all three nothing is left. A
// plain input has no format to report at all.
TEST_F(InputTest, SelectionFormatNeedsEveryRunToAgree) {
    TextInput& input = make("", kRich);
    SpanFormat bold_link = linked("https://a.it");
    bold_link.bold = true;
    input.set_input_rich_text("abcdef", runs({{2, linked("https://a.it")}, {2, bold_link}, {2, bold()}}));
    input.select_range(0, 4);
    EXPECT_EQ(input.selection_format(), linked("https://a.it"));
    input.select_range(2, 6);
    EXPECT_EQ(input.selection_format(), bold());
    input.select_range(0, 6);
    EXPECT_EQ(input.selection_format(), SpanFormat{});
    // A bare caret reports the run it stands in.
    input.move_to(3);
    EXPECT_EQ(input.selection_format(), bold_link);
    EXPECT_FALSE(make("plain").selection_format());
}

TEST_F(InputTest, ToggleOnACaretSetsTheTypingFormat) {
    TextInput& input = make("go ", kRich);
    // Without a selection there is no text to change, so the toggle is held in typing_format and
    // emits nothing.
    input.toggle_format(MarkKind::Italic);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(input.selection_format()->italic);
    type(input, "ab");
    EXPECT_EQ(*input.marks, runs({{3, {}}, {2, italic()}}));
    // The first typed character uses up the typing format; the second is italic because it
    // continues the run before it.
    EXPECT_FALSE(input.typing_format);

    input.toggle_format(MarkKind::Bold);
    input.left();  // a caret move drops the typing format
    // Typed between "a" and "b", so it takes their italic and not the dropped bold.
    type(input, "c");
    EXPECT_EQ(*input.marks, runs({{3, {}}, {3, italic()}}));
}

// A link grows only when the caret is inside it. Typed at its end the "s" is plain, at 6 the "x"
// makes it 5 bytes long, and at its start the "y" joins the plain run on the left.
TEST_F(InputTest, TextTypedAtALinkEdgeLeavesTheLinkOut) {
    TextInput& input = make("", kRich);
    input.set_input_rich_text("see site", runs({{4, {}}, {4, linked("https://site")}}));
    type(input, "s");
    EXPECT_EQ(*input.marks, runs({{4, {}}, {4, linked("https://site")}, {1, {}}}));
    input.move_to(6);
    type(input, "x");
    EXPECT_EQ(*input.marks, runs({{4, {}}, {5, linked("https://site")}, {1, {}}}));
    input.move_to(4);
    type(input, "y");
    EXPECT_EQ(*input.marks, runs({{5, {}}, {5, linked("https://site")}, {1, {}}}));
}

TEST_F(InputTest, ClearFormattingKeepsLinksAndText) {
    TextInput& input = make("", kRich);
    SpanFormat bold_link = linked("https://a.it");
    bold_link.bold = true;
    input.set_input_rich_text("abcdef", runs({{3, bold_link}, {3, with({MarkKind::Italic, MarkKind::Strike})}}));
    input.select_all();
    input.clear_formatting();
    EXPECT_EQ(input.text(), "abcdef");
    // The link stays and loses its bold, while the second half becomes plain.
    EXPECT_EQ(*input.marks, runs({{3, linked("https://a.it")}, {3, {}}}));
    EXPECT_EQ(input.undo_stack.size(), 1u);

    input.move_to(1);
    input.clear_formatting();  // an empty selection only drops the typing format
    EXPECT_EQ(input.undo_stack.size(), 1u);
}

TEST_F(InputTest, SetInputLinkOnASelectionInsideALinkAndAtACaret) {
    TextInput& input = make("", kRich);
    input.set_input_rich_text("a link here", runs({{2, {}}, {4, linked("https://old.it")}, {5, {}}}));
    input.select_range(0, 1);
    EXPECT_TRUE(input.set_input_link("new.it"));
    EXPECT_EQ(*input.marks, runs({{1, linked("https://new.it")}, {1, {}}, {4, linked("https://old.it")}, {5, {}}}));

    input.move_to(4);  // inside the old link: its whole run changes
    EXPECT_TRUE(input.set_input_link("https://other.it"));
    EXPECT_EQ(*input.marks, runs({{1, linked("https://new.it")}, {1, {}}, {4, linked("https://other.it")}, {5, {}}}));
    input.move_to(6);  // at its end: still that link; no link text removes it
    EXPECT_TRUE(input.set_input_link(std::nullopt));
    // With the link gone, the plain stretches of 1, 4 and 5 bytes merge into one run of 10.
    EXPECT_EQ(*input.marks, runs({{1, linked("https://new.it")}, {10, {}}}));

    input.doc_end();
    // At a caret outside a link there is no text to link, so the address itself is inserted and
    // linked, here with mailto: in front.
    EXPECT_TRUE(input.set_input_link("mario@example.it"));
    EXPECT_EQ(input.text(), "a link heremario@example.it");
    EXPECT_EQ(input.caret(), input.text().size());
    EXPECT_EQ(input.marks->runs.back(), (RichSpan{16, linked("mailto:mario@example.it")}));

    const std::size_t steps = input.undo_stack.size();
    // A javascript: link is turned down and leaves no undo step, so the one extra step counted
    // below comes from the refused removal.
    EXPECT_FALSE(input.set_input_link("javascript:alert(1)"));
    input.move_to(5);
    EXPECT_FALSE(input.set_input_link(std::nullopt));  // nothing to unlink at a plain caret
    EXPECT_EQ(input.undo_stack.size(), steps + 1);     // the refused removal keeps its snapshot
}

// The argument picks the kind of list: true for numbers, false for bullets. Asking for the other
// kind replaces the markers, and asking for the same kind again removes them.
TEST_F(InputTest, ToggleListAddsReplacesAndRemovesMarkers) {
    TextInput& input = make("uno\ndue\ntre", kRich);
    input.select_all();
    input.toggle_list(false);
    EXPECT_EQ(input.text(), "\u2022 uno\n\u2022 due\n\u2022 tre");
    // The selection grows to cover the new markers, so the next toggle again reaches all three
    // lines.
    EXPECT_EQ(input.selected_range, (ByteRange{0, input.text().size()}));
    input.toggle_list(true);
    EXPECT_EQ(input.text(), "1. uno\n2. due\n3. tre");
    input.toggle_list(true);
    EXPECT_EQ(input.text(), "uno\ndue\ntre");
    EXPECT_EQ(*input.marks, runs({{11, {}}}));

    input.move_to(5);  // one line: the caret goes to its end
    input.toggle_list(false);
    EXPECT_EQ(input.text(), "uno\n\u2022 due\ntre");
    // The bullet takes three bytes and its space one, so the line that starts at 4 ends at 4 + 4 +
    // 3 = 11.
    EXPECT_EQ(input.caret(), 11u);
    input.undo();
    EXPECT_EQ(input.text(), "uno\ndue\ntre");

    TextInput& empty = make("", kRich);
    // An empty line gets a marker too, so a list can be started before typing.
    empty.toggle_list(true);
    EXPECT_EQ(empty.text(), "1. ");
}

TEST_F(InputTest, EnterContinuesOrEndsAList) {
    TextInput& input = make("1. uno\n2. due", kRich);
    input.newline();
    EXPECT_EQ(input.text(), "1. uno\n2. due\n3. ");
    EXPECT_EQ(input.caret(), input.text().size());
    // Enter on an item that holds nothing but its marker removes the marker and adds no line. The
    // Enter after that is an ordinary line break.
    input.newline();
    EXPECT_EQ(input.text(), "1. uno\n2. due\n");
    EXPECT_EQ(input.caret(), input.text().size());
    input.newline();
    EXPECT_EQ(input.text(), "1. uno\n2. due\n\n");
    EXPECT_EQ(input.marks->total_length(), input.text().size());

    TextInput& bullets = make("\u2022 a", kRich);
    bullets.newline();
    EXPECT_EQ(bullets.text(), "\u2022 a\n\u2022 ");
    bullets.undo();  // the line break and the marker were one step
    EXPECT_EQ(bullets.text(), "\u2022 a");

    // A hyphen is not treated as a list marker, so the next line starts empty.
    TextInput& hyphen = make("- a", kRich);
    hyphen.newline();
    EXPECT_EQ(hyphen.text(), "- a\n");
}

TEST_F(InputTest, RichCopyCarriesTheRunsAndPasteRestoresThem) {
    TextInput& source = make("", kRich);
    source.set_input_rich_text("a bold word", runs({{2, {}}, {4, bold()}, {5, {}}}));
    source.select_range(2, 8);
    source.copy();
    const auto item = qui::read_clipboard();
    ASSERT_TRUE(item && item->private_data);
    EXPECT_EQ(item->text, "bold w");
    // The runs are cut to the selection and counted from its start: four bold bytes and the two
    // after them.
    EXPECT_EQ(marks_from_json(item->private_data->toStdString()), runs({{4, bold()}, {2, {}}}));

    TextInput& target = make("x", kRich);
    target.paste();
    EXPECT_EQ(target.text(), "xbold w");
    EXPECT_EQ(*target.marks, runs({{1, {}}, {4, bold()}, {2, {}}}));

    // A single-line input takes the text but not the runs, even when it is rich.
    TextInput& single = make("", {.rich = true});
    single.paste();
    EXPECT_EQ(single.text(), "bold w");
    EXPECT_EQ(*single.marks, runs({{6, {}}}));

    // make() replaced the fixture's input that held the source, so copy from a new one.
    TextInput& again = make("", kRich);
    again.set_input_rich_text("a bold word", runs({{2, {}}, {4, bold()}, {5, {}}}));
    again.select_range(0, 2);  // unformatted: text only
    again.copy();
    EXPECT_FALSE(qui::read_clipboard()->private_data);
}

TEST_F(InputTest, RichPasteFallsBackToPlainTextForUnfitRuns) {
    // The run covers two of the three bytes, so it does not fit the text and is dropped as a
    // whole.
    qui::write_clipboard({"abc", QByteArray("[[2,{\"b\":true}]]")});
    TextInput& input = make("", kRich);
    input.paste();
    EXPECT_EQ(input.text(), "abc");
    EXPECT_EQ(*input.marks, runs({{3, {}}}));
    qui::write_clipboard({"abc", QByteArray("not json")});
    input.paste();
    EXPECT_EQ(input.text(), "abcabc");
}

TEST_F(InputTest, LoadingAndInsertingCheckTheRuns) {
    TextInput& input = make("", kRich);
    input.set_input_rich_text("caff\xC3\xA8", runs({{4, bold()}, {2, {}}}));
    EXPECT_EQ(*input.marks, runs({{4, bold()}, {2, {}}}));
    // The "è" spans bytes 4 to 6, so a run ending at 5 would split it, although the total of 6 is
    // right.
    input.set_input_rich_text("caff\xC3\xA8", runs({{5, bold()}, {1, {}}}));  // ends inside a character
    EXPECT_EQ(*input.marks, runs({{6, {}}}));

    input.select_range(0, 4);
    // Replaces "caff" with three bytes. The two plain ones merge with the old "è", which gives
    // runs of 1 and 4.
    input.insert_rich_text("tè", runs({{1, italic()}, {2, {}}}));
    EXPECT_EQ(input.text(), "t\xC3\xA8\xC3\xA8");
    EXPECT_EQ(*input.marks, runs({{1, italic()}, {4, {}}}));
    input.insert_rich_text("zz", runs({{1, bold()}}));  // too short: plain
    EXPECT_EQ(*input.marks, runs({{1, italic()}, {6, {}}}));
    // Both insertions are steps of their own, and undo brings back the runs along with the text.
    input.undo();
    input.undo();
    EXPECT_EQ(input.text(), "caff\xC3\xA8");
    EXPECT_EQ(*input.marks, runs({{6, {}}}));

    TextInput& plain = make("");
    plain.set_input_rich_text("x", runs({{1, bold()}}));
    // An input that is not rich keeps the text and holds no runs.
    EXPECT_FALSE(plain.marks);
    EXPECT_EQ(plain.text(), "x");
}

TEST_F(InputTest, ReadOnlyRichInputRefusesFormatChanges) {
    TextInput& input = make("1. item", kRich);
    input.set_input_read_only(true);
    input.select_all();
    input.toggle_format(MarkKind::Bold);
    EXPECT_FALSE(input.set_input_link("example.it"));
    input.toggle_list(false);
    input.insert_rich_text("x", runs({{1, {}}}));
    // At the end of a list item, Enter would add "2. " if the input accepted edits.
    input.move_to(input.text().size());
    input.newline();
    EXPECT_EQ(input.text(), "1. item");
    EXPECT_EQ(*input.marks, runs({{7, {}}}));
    EXPECT_TRUE(input.undo_stack.empty());
}

// No value is returned when the plain text says it all. A list alone is enough to need HTML, and
// its typed marker gives way to the ol element.
TEST_F(InputTest, InputHtmlOnlyForFormatsOrLists) {
    EXPECT_FALSE(make("plain\ntext", kRich).input_html());
    EXPECT_FALSE(make("plain").input_html());
    EXPECT_EQ(make("intro\n1. one", kRich).input_html(),
              "<div>intro<ol style=\"margin:0;padding-left:24px\"><li>one</li></ol></div>");
    TextInput& input = make("hey", kRich);
    input.select_all();
    input.toggle_format(MarkKind::Bold);
    EXPECT_EQ(input.input_html(), "<div><b>hey</b></div>");
}

// Chains different kinds of edit on one input and checks the rule they share: the runs add up to
// the text length and end between characters. An edit that updates the text but not the runs shows
// up here.
TEST_F(InputTest, RunsCoverTheContentThroughEveryKindOfEdit) {
    TextInput& input = make("", kRich);
    type(input, "caff\xC3\xA8 ");
    input.select_range(0, 4);
    input.toggle_format(MarkKind::Bold);
    input.move_to(3);
    input.backspace();
    input.delete_forward();
    input.select_all();
    input.cut();
    input.paste();
    input.paste();
    input.newline();
    input.toggle_list(true);
    // The range counts UTF-16 units and the emoji has two of them but four bytes, so runs adjusted
    // in the wrong unit would no longer fit.
    input.replace_text(qui::TextRange{1, 2}, "\xF0\x9F\x98\x80");
    input.undo();
    input.redo();
    input.delete_word_left();
    EXPECT_EQ(input.marks->total_length(), input.text().size());
    EXPECT_TRUE(marks_fit(*input.marks, input.text()));
}

}  // namespace
}  // namespace quillery
