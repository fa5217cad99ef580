// The signature sheet in the main window, by element id, light and dark.
#include "account_window.h"
#include "signatures/signature_editor.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(SignatureSheet, EachKindShowsItsEditorAndPreviewInBothAppearances) {
    for (bool dark : {false, true}) {
        AccountWindow w(false, dark);
        w.app().open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
        w.window.draw();
        EXPECT_EQ(w.window.bounds("signature-sheet")->height(), 640);
        w.window.click("signature-kind-0");
        EXPECT_NE(w.text_of("signature-preview").find("(nessuna firma)"), std::string::npos);
        w.window.click("signature-replies");  // dimmed with kind none: no change
        EXPECT_TRUE(w.form().signature_draft.includeInReplies);
        w.window.click("signature-kind-3");
        w.window.draw();
        EXPECT_TRUE(w.window.find("signature-editor"));
        EXPECT_FALSE(w.window.find("signature-note"));
        w.window.click("signature-more");
        w.window.draw();
        EXPECT_TRUE(w.window.find("signature-note"));
        w.window.click("swatch-2-#6E62F5");
        EXPECT_EQ(w.form().signature_draft.fields.accentHex, "#6E62F5");
        w.form().signature_role_input->set_input_text("Tecnico <senior>");
        w.window.draw();
        EXPECT_NE(w.text_of("signature-preview").find("Tecnico <senior>"), std::string::npos);
        w.keep_png(dark ? "signature-builder-dark" : "signature-builder-light");
        w.window.click("signature-to-html");
        w.window.draw();
        EXPECT_TRUE(w.window.find("signature-html"));
        EXPECT_TRUE(w.window.find("signature-import"));
        w.keep_png(dark ? "signature-html-dark" : "signature-html-light");
        w.window.click("signature-kind-1");
        w.form().signature_text_input->set_input_text("Cordialmente,\nMario");
        w.window.draw();
        EXPECT_NE(w.text_of("signature-preview").find("Mario"), std::string::npos);
        w.window.click("signature-text-end");
        EXPECT_EQ(w.form().signature_text_input->caret(), w.form().signature_text_input->text().size());
        w.keep_png(dark ? "signature-text-dark" : "signature-text-light");
    }
}

TEST(SignatureSheet, SaveWritesOnceAndAFailureStaysInTheSheet) {
    AccountWindow w;
    w.app().open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
    w.window.click("signature-kind-1");
    w.form().signature_text_input->set_input_text("Saluti");
    w.transport->update_error = "Impossibile salvare la casella";
    w.window.click("signature-save");
    w.window.click("signature-save");
    w.settle();
    ASSERT_EQ(w.transport->updates.size(), 1u);
    EXPECT_EQ(w.transport->new_passwords[0], std::nullopt);
    EXPECT_EQ(w.form().signature_error, "Modifiche non salvate: Impossibile salvare la casella");
    w.transport->update_error.reset();
    w.window.click("signature-save");
    w.settle();
    EXPECT_FALSE(w.app().sheet);
    EXPECT_EQ(account_signature(w.app().accounts.front()).text, "Saluti");
}

}  // namespace
}  // namespace quillery::test
