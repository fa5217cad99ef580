/*
 * Drives a text field through Qt's accessibility interfaces, as a screen reader would, and
 * compares the result with the input's own state. Each test fills a field window, gets the entry's
 * node through entry_of and then reads, selects or edits by that node. Offsets on this side count
 * UTF-16 units, while the input keeps its text as UTF-8.
 */
#include "field_fixture.h"

#include <QAccessible>
#include <QWindow>

namespace quillery {
namespace {

// The entry's node as the platform bridge finds it below the window.
QAccessibleInterface* entry_of(testing::FieldWindow& field) {
    // Draws before asking for the node. The result is null when the window has no accessible
    // child, so callers assert on it.
    field->draw();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(field.window().native_window());
    return window && window->childCount() > 0 ? window->child(0) : nullptr;
}

TEST(TextInputAccessibility, AScreenReaderReadsAndTypesIntoTheEntry) {
    testing::FieldWindow field({.placeholder = "Subject"});
    field.set_text("h\xC3\xA9llo");  // é: two bytes, one UTF-16 unit
    QAccessibleInterface* entry = entry_of(field);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->role(), QAccessible::EditableText);
    EXPECT_EQ(entry->text(QAccessible::Name), "Subject");
    EXPECT_TRUE(entry->state().editable);
    QAccessibleTextInterface* text = entry->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 5);
    // Units 1 and 2, which are bytes 1 to 3 of the UTF-8 text.
    EXPECT_EQ(text->text(1, 3), QString::fromUtf8("\xC3\xA9l"));

    text->setSelection(0, 1, 3);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 3));
    EXPECT_EQ(text->cursorPosition(), 3);

    QAccessibleEditableTextInterface* edit = entry->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    // Offset 5 is the end of the five characters. Taken as a byte offset it would fall before the
    // final "o".
    edit->insertText(5, " world");
    edit->deleteText(0, 1);
    EXPECT_EQ(field.input->text(), "\xC3\xA9llo world");
    // Typed through the input's own edit, so it is one undo away.
    field.input->undo();
    EXPECT_EQ(field.input->text(), "h\xC3\xA9llo world");
}

TEST(TextInputAccessibility, SecretsAreNeverReadAndReadOnlyTextIsNotChanged) {
    testing::FieldWindow secret({.masked = true});
    secret.set_text("hunter2");
    QAccessibleInterface* password = entry_of(secret);
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(password->state().passwordEdit);
    // An end of -1 asks for the whole text, which comes back as one bullet for each of the seven
    // characters.
    EXPECT_EQ(password->textInterface()->text(0, -1), QString(7, QChar(0x2022)));
    EXPECT_FALSE(password->text(QAccessible::Value).contains("hunter"));

    testing::FieldWindow fixed({});
    fixed.set_text("kept");
    fixed.input->set_input_read_only(true);
    QAccessibleInterface* entry = entry_of(fixed);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->state().readOnly);
    // This edit doesn't pass through the keyboard, so the read-only rule has to hold on the
    // accessibility path too.
    entry->editableTextInterface()->replaceText(0, 4, "lost");
    EXPECT_EQ(fixed.input->text(), "kept");
}

}  // namespace
}  // namespace quillery
