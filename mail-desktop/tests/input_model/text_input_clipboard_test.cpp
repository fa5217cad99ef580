/*
 * Checks how copy, cut and paste move text between a TextInput and the clipboard reached through
 * qui::read_clipboard and qui::write_clipboard. The tests build an input with make(), run the
 * commands and compare the clipboard and the text left behind. Where a command must leave the
 * clipboard alone, a known value is written first, so an unwanted write would show.
 */
#include "input_fixture.h"

namespace quillery {
namespace {

using testing::InputTest;

QString clipboard_text() {
    const auto item = qui::read_clipboard();
    return item ? item->text : QString();
}

TEST_F(InputTest, CopyAndCutWriteTheSelection) {
    TextInput& input = make("caffè latte");
    // Offsets are bytes: "è" takes two, so 0 to 6 is "caffè" and 6 to 12 is " latte".
    input.select_range(0, 6);
    input.copy();
    EXPECT_EQ(clipboard_text(), QString::fromUtf8("caffè"));
    EXPECT_EQ(input.text(), "caffè latte");

    input.select_range(6, 12);
    input.cut();
    EXPECT_EQ(clipboard_text(), QString::fromUtf8(" latte"));
    EXPECT_EQ(input.text(), "caffè");

    // With a bare caret, copy and cut must not replace the clipboard with an empty string.
    qui::write_clipboard({"kept", std::nullopt});
    input.move_to(2);
    input.copy();
    input.cut();
    EXPECT_EQ(clipboard_text(), "kept");
    EXPECT_EQ(input.text(), "caffè");
}

TEST_F(InputTest, MaskedInputNeverReachesTheClipboard) {
    TextInput& input = make("hunter2", {.masked = true});
    qui::write_clipboard({"before", std::nullopt});
    input.select_all();
    input.copy();
    EXPECT_EQ(clipboard_text(), "before");
    // Cut still deletes the masked selection although it writes nothing.
    input.cut();
    EXPECT_EQ(clipboard_text(), "before");
    EXPECT_EQ(input.text(), "");

    input.paste();  // pasting into a password field is fine
    EXPECT_EQ(input.text(), "before");
}

TEST_F(InputTest, ReadOnlyCutOnlyCopies) {
    TextInput& input = make("notice");
    input.set_input_read_only(true);
    input.select_all();
    input.cut();
    EXPECT_EQ(clipboard_text(), "notice");
    EXPECT_EQ(input.text(), "notice");
    input.paste();
    EXPECT_EQ(input.text(), "notice");
}

TEST_F(InputTest, PasteNormalisesLineBreaks) {
    struct Case {
        const char* name;
        bool multiline;
        QString clipboard;
        std::string expected;
    } cases[] = {
        {"CR LF into single line", false, "one\r\ntwo", "one two"},
        {"LF into single line", false, "one\ntwo", "one two"},
        {"lone CR stays", false, "one\rtwo", "one\rtwo"},
        {"CR LF into multi-line", true, "one\r\ntwo\r\n", "one\ntwo\n"},
        {"lone CR into multi-line", true, "one\rtwo\r\rthree\r\n", "one\ntwo\n\nthree\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput& input = make({.multiline = c.multiline});
        qui::write_clipboard({c.clipboard, std::nullopt});
        input.paste();
        EXPECT_EQ(input.text(), c.expected);
        // The caret follows the normalised length: eight pasted bytes "one\r\ntwo" leave it at 7.
        EXPECT_EQ(input.caret(), c.expected.size());
    }
}

TEST_F(InputTest, PasteWithoutTextDoesNothing) {
    TextInput& input = make("ab");
    input.select_all();
    qui::write_clipboard({"", std::nullopt});
    input.paste();
    EXPECT_EQ(input.text(), "ab");
    EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, PasteReplacesTheMarkedTextFirst) {
    TextInput& input = make("abc");
    input.select_range(0, 1);
    // The marked "bc" is replaced, not the selected "a", which would have given "Zbc".
    input.marked_range = ByteRange{1, 3};
    qui::write_clipboard({"Z", std::nullopt});
    input.paste();
    EXPECT_EQ(input.text(), "aZ");
    EXPECT_FALSE(input.marked_range);
}

}  // namespace
}  // namespace quillery
