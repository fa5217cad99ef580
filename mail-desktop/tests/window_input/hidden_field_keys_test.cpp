// A text field that Tab reaches out of its scroll view comes into view and
// takes what is typed, through the window's own events: the signature
// sheet's "More details" at the smallest window size. What is typed at once
// after the Tab, before a frame paints the field, lands in it too.
#include "../app/focus_walk.h"
#include "accounts/account_form.h"
#include "accounts/account_signature.h"
#include "demo_input.h"
#include "qui/window.h"

#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

const qui::Element* element_with_focus(const qui::Element& element, const qui::FocusHandle& focus) {
    if (const auto* inter = element.interactivity_if_any(); inter && inter->focus && *inter->focus == focus) return &element;
    for (const auto& child : element.child_elements())
        if (const qui::Element* found = element_with_focus(*child, focus)) return found;
    return nullptr;
}

TEST(HiddenFieldKeys, TheSignaturesLegalNoteReachedByTabComesIntoViewAndTakesTheTyping) {
    DemoProgram program("signature:details", "it", {"--demo-size", "1080x640"});
    ASSERT_TRUE(program.opened());
    qui::Window& window = program.main();
    AccountForm& form = program.app().account_form;
    auto input = typing_input_of(program, window);
    const qui::Element* role = element_with_focus(*window.root_element(), form.signature_role_input->focus_handle);
    const qui::Element* note = element_with_focus(*window.root_element(), form.signature_note_input->focus_handle);
    ASSERT_TRUE(role && note);
    const QRectF view = *window.bounds_of("signature-editor");
    ASSERT_GT(note->bounds().top(), view.bottom()) << "the note lies below the editor's view";

    input.click(role->geometry().clip.center());
    ASSERT_TRUE(form.signature_role_input->focus_handle.is_focused(window));
    for (int i = 0; i < 8; ++i) input.key("tab");
    ASSERT_TRUE(form.signature_note_input->focus_handle.is_focused(window)) << quillery::test::focused_element_id(window);
    note = element_with_focus(*window.root_element(), form.signature_note_input->focus_handle);
    ASSERT_TRUE(note);
    EXPECT_GE(note->bounds().top(), view.top());
    EXPECT_LE(note->bounds().bottom(), view.bottom()) << "the note shows";

    input.type("Riservato");
    EXPECT_EQ(form.signature_note_input->text(), "Riservato");
    EXPECT_EQ(signature_from_form(form).fields.note, "Riservato") << "the signature keeps it";
}

// Keys typed as fast as a password manager types them: Tab and the text come
// before any frame is painted.
TEST(HiddenFieldKeys, WhatIsTypedAtOnceAfterTabLandsInTheFieldTabReached) {
    DemoProgram program("inbox", "it");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    app.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, app.accounts.front().id));
    program.settle();
    auto input = input_of(program, window);  // draws after each key, paints nothing
    AccountForm& form = app.account_form;
    ASSERT_TRUE(form.edit_display_name_input->focus_handle.is_focused(window));
    const std::string sender = form.edit_sender_name_input->text();
    input.key("tab");
    ASSERT_TRUE(form.edit_sender_name_input->focus_handle.is_focused(window));
    input.type("X");
    EXPECT_EQ(form.edit_sender_name_input->text().size(), sender.size() + 1) << form.edit_sender_name_input->text();
    EXPECT_NE(form.edit_sender_name_input->text().find('X'), std::string::npos);
}

}  // namespace
}  // namespace quillery::testing
