/*
 * Sends Qt input-method events to the native window and checks the text, marked range and caret
 * they leave in the model, then asks for positions through queries and the handler. The model
 * counts UTF-8 bytes while the handler and Qt count UTF-16 units, so one place often has two
 * numbers. Most tests focus the input first, because typed text and compositions reach only the
 * focused one. Each sent event is followed by a render, so later steps read a current layout.
 */
#include "field_fixture.h"
#include "input/text_input_ime.h"
#include "qui/window.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QWindow>

namespace quillery {
namespace {

using testing::FieldWindow;
using namespace std::chrono_literals;

// Events go through the platform window, as the input method sends them.
void send(FieldWindow& w, QEvent& event) {
    QCoreApplication::sendEvent(w.window().native_window(), &event);
    w->render();
}

void compose(FieldWindow& w, const QString& preedit, int caret) {
    // caret counts UTF-16 units inside the preedit; the nonzero length marks the cursor as
    // visible.
    QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, caret, 1)});
    send(w, event);
}

void commit(FieldWindow& w, const QString& text) {
    // The preedit stays empty, so the commit also ends a running composition and takes its place.
    QInputMethodEvent event;
    event.setCommitString(text);
    send(w, event);
}

QVariant query(FieldWindow& w, Qt::InputMethodQuery what) {
    // The receiver writes its answer into the event, which is why the value is read back after
    // sending.
    QInputMethodQueryEvent event(what);
    QCoreApplication::sendEvent(w.window().native_window(), &event);
    return event.value(what);
}

TextInputImeHandler& handler(FieldWindow& w) {
    // The cast gives null both for no handler and for one of another type, so an unfocused input
    // fails here with a clear message.
    auto* found = dynamic_cast<TextInputImeHandler*>(w.window().input_handler());
    if (!found) throw std::runtime_error("the input has no input-method handler");
    return *found;
}

TEST(TextInputIme, OnlyTheFocusedInputTakesTypedText) {
    FieldWindow w({});
    w->type("x");
    EXPECT_EQ(w.input->text(), "");
    w.focus();
    w->type("x");
    EXPECT_EQ(w.input->text(), "x");
}

TEST(TextInputIme, CommittedAccentedLetterReplacesTheSelection) {
    FieldWindow w({});
    w.set_text("abc");
    w.input->select_range(1, 2);
    w.focus();
    const auto before = handler(w).selected_range();
    commit(w, QStringLiteral("\u00e9"));
    EXPECT_EQ(w.input->text(), "a\xC3\xA9" "c");
    EXPECT_EQ(w.input->selected_range, (ByteRange{3, 3}));
    // The letter is one UTF-16 unit but two bytes: the handler's end goes from 1 to 2, while the
    // model's caret is at 3.
    EXPECT_EQ(handler(w).selected_range()->end, before->start + 1);
    EXPECT_EQ(query(w, Qt::ImCursorPosition).toInt(), 2);
    // A single-line input takes a committed line break as a space.
    commit(w, QStringLiteral("x\ny"));
    EXPECT_EQ(w.input->text(), "a\xC3\xA9x yc");
}

TEST(TextInputIme, CompositionIsMarkedAndOnlyItsCommitIsAnUndoStep) {
    FieldWindow w({});
    w.focus();
    w->type("x");
    ASSERT_EQ(w.input->undo_stack.size(), 1u);
    compose(w, "k", 1);
    // Each preedit replaces the one before it, so the text becomes "xka" and not "xkka".
    compose(w, "ka", 1);
    EXPECT_EQ(w.input->text(), "xka");
    EXPECT_EQ(w.input->marked_range, (ByteRange{1, 3}));
    EXPECT_EQ(handler(w).marked_range(), (qui::TextRange{1, 3}));
    // The composition starts at byte 1 and its cursor is one unit in, hence 2.
    EXPECT_EQ(w.input->selected_range, (ByteRange{2, 2}));
    EXPECT_EQ(w.input->undo_stack.size(), 1u);
    // The composed line is drawn with the composition underlined.
    EXPECT_EQ(text_input_display(*w.input).marked, (ByteRange{1, 3}));

    w.advance(900ms);
    commit(w, QStringLiteral("\u304b"));
    EXPECT_EQ(w.input->text(), "x\xE3\x81\x8B");
    EXPECT_FALSE(w.input->marked_range);
    EXPECT_FALSE(handler(w).marked_range());
    // The committed character has three bytes, so the caret is at 1 + 3 = 4.
    EXPECT_EQ(w.input->caret(), 4u);
    w.input->undo();
    // The step records the text just before the commit, provisional letters included, so undo
    // returns to "xka" and not to "x".
    EXPECT_EQ(w.input->text(), "xka");
}

TEST(TextInputIme, CancelledCompositionTakesItsTextAway) {
    FieldWindow w({});
    w.set_text("ab");
    w.focus();
    compose(w, "zz", 2);
    EXPECT_EQ(w.input->text(), "abzz");
    // An event with neither preedit nor commit text is how a composition is cancelled.
    QInputMethodEvent cancel;
    send(w, cancel);
    EXPECT_EQ(w.input->text(), "ab");
    EXPECT_FALSE(w.input->marked_range);
    // An empty provisional text leaves no marked range either.
    compose(w, "q", 1);
    // Without a range the call replaces the marked text, here the "q", with nothing.
    handler(w).replace_and_mark_text_in_range(std::nullopt, QString(), std::nullopt);
    EXPECT_EQ(w.input->text(), "ab");
    EXPECT_FALSE(w.input->marked_range);
}

TEST(TextInputIme, CaretInsideTheCompositionLandsOnACharacterBoundary) {
    FieldWindow w({});
    w.set_text("\xC3\xA9\xC3\xA9");
    w.focus();
    compose(w, QStringLiteral("\u00e0\u00e8"), 1);
    EXPECT_EQ(w.input->marked_range, (ByteRange{4, 8}));
    // One unit into the composition is past a two-byte letter: 4 + 2 = 6. Adding the unit count to
    // the byte offset would give 5, in the middle of a character.
    EXPECT_EQ(w.input->selected_range, (ByteRange{6, 6}));
}

TEST(TextInputIme, UnmarkKeepsTheTextAndReadOnlyIgnoresComposition) {
    FieldWindow w({});
    w.focus();
    compose(w, "ab", 2);
    // Only the mark goes; the composed letters stay as ordinary text.
    handler(w).unmark_text();
    EXPECT_EQ(w.input->text(), "ab");
    EXPECT_FALSE(w.input->marked_range);

    w.input->set_input_read_only(true);
    w->render();
    compose(w, "cd", 2);
    EXPECT_EQ(w.input->text(), "ab");
    EXPECT_FALSE(w.input->marked_range);
}

TEST(TextInputIme, TextForRangeWidensToWholeCharacters) {
    FieldWindow w({});
    w.set_text("a\xF0\x9F\x98\x80" "b");
    w.focus();
    qui::TextRange covered;
    // The emoji fills units 1 to 3 as a surrogate pair, so asking for 1 to 2 would cut it; covered
    // reports the range really returned.
    EXPECT_EQ(handler(w).text_for_range({1, 2}, &covered), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(covered, (qui::TextRange{1, 3}));
    // A range given backwards is read as 0 to 4, the whole text in UTF-16 units.
    EXPECT_EQ(handler(w).text_for_range({4, 0}, &covered), QString::fromUtf8("a\xF0\x9F\x98\x80" "b"));
    EXPECT_EQ(covered, (qui::TextRange{0, 4}));
}

TEST(TextInputIme, CandidateWindowBoundsFollowTheLayout) {
    FieldWindow w({.multiline = true});
    w.set_text("ab\ncd");
    w.focus();
    const QRectF box = w.bounds();
    const auto at_d = handler(w).bounds_for_range({4, 5});
    ASSERT_TRUE(at_d);
    // Unit 4 is the second letter of the second line, so the rectangle starts at offset 1 there.
    // It is one pixel wide although the range spans a letter.
    EXPECT_EQ(*at_d, QRectF(box.left() + testing::x_of(w.layout(), 1, 1), box.top() + 20, 1, 20));
    // The caret's rectangle is what the platform asks for.
    w.input->select_range(4, 4);
    EXPECT_EQ(query(w, Qt::ImCursorRectangle).toRect(), at_d->toRect());

    // Not laid out yet: nothing.
    auto fresh = std::make_shared<TextInput>();
    fresh->set_input_text("abc");
    // The handler has a box, but the input holds no laid-out lines to measure, so there is no
    // rectangle and the index falls back to 0.
    EXPECT_FALSE(TextInputImeHandler(fresh, box).bounds_for_range({1, 1}));
    EXPECT_EQ(TextInputImeHandler(fresh, box).character_index_for_point({1, 1}), 0);
}

TEST(TextInputIme, MaskedBoundsLandOnTheBulletOfTheCharacter) {
    FieldWindow w({.masked = true});
    w.set_text("a\xC3\xA9z");
    w.focus();
    // Unit 2 lies before the "z", at byte 3 of the text, and two bullets precede it, so the
    // display offset is 6.
    const auto rect = handler(w).bounds_for_range({2, 2});
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->left(), w.bounds().left() + testing::x_of(w.layout(), 0, 6));
}

TEST(TextInputIme, CharacterIndexForPointCountsUtf16) {
    FieldWindow w({});
    w.set_text("\xF0\x9F\x98\x80xy");
    w.focus();
    // A point below the text means its end: 2 + 1 + 1 = 4 units, although the text has 6 bytes.
    EXPECT_EQ(handler(w).character_index_for_point({w.bounds().left() + 2, w.bounds().bottom() + 50}), 4);
    // Byte 5 is before the "y": two units for the emoji and one for the "x".
    EXPECT_EQ(handler(w).character_index_for_point(w.point_at(0, 5)), 3);
}

TEST(TextInputIme, MaskedInputsAskForHiddenSensitiveTextWithoutPrediction) {
    FieldWindow w({.masked = true});
    w.focus();
    const auto hints = Qt::InputMethodHints(query(w, Qt::ImHints).toInt());
    EXPECT_TRUE(hints.testFlag(Qt::ImhHiddenText));
    EXPECT_TRUE(hints.testFlag(Qt::ImhSensitiveData));
    EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText));
    EXPECT_TRUE(hints.testFlag(Qt::ImhNoAutoUppercase));
    EXPECT_TRUE(query(w, Qt::ImEnabled).toBool());

    FieldWindow plain({});
    plain.focus();
    // The hints come from masking alone, so a plain input reports none.
    EXPECT_EQ(query(plain, Qt::ImHints).toInt(), static_cast<int>(Qt::ImhNone));
}

}  // namespace
}  // namespace quillery
