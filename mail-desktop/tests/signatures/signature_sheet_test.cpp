// The signature sheet in the main window, by element id, light and dark.
#include "account_window.h"
#include "signatures/signature_editor.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(SignatureSheet, SaveWritesOnceAndAFailureStaysInTheSheet) {
    AccountWindow w;
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
    w.window.click("signature-kind-1");
    w.form().signature_text_input->set_input_text("Saluti");
    w.transport->update_error = "Impossibile salvare la casella";
    w.window.click("signature-save");
    // This second click comes while the first save is still pending, since nothing has settled
    // yet; it must not send another update, so updates holds one entry.
    w.window.click("signature-save");
    w.settle();
    ASSERT_EQ(w.transport->updates.size(), 1u);
    // Saving a signature passes no new password along with the account.
    EXPECT_EQ(w.transport->new_passwords[0], std::nullopt);
    EXPECT_EQ(w.form().signature_error, "Modifiche non salvate: Impossibile salvare la casella");
    // With the error cleared the same sheet can be saved again: the failure kept the typed text,
    // and the save button works once more.
    w.transport->update_error.reset();
    w.window.click("signature-save");
    w.settle();
    EXPECT_FALSE(w.app().sheet);
    EXPECT_EQ(account_signature(w.app().accounts.front()).text, "Saluti");
}

TEST(SignatureSheet, EachKindShowsItsEditorBesideThePreviewInBothAppearances) {
    struct Case {
        const char* segment;
        std::vector<const char*> shown, hidden;
    };
    // signature-editor is shown for kinds 0 and 3, so it can't identify the builder;
    // signature-more does. The four segments are clicked in one window, so the previous kind's
    // editor also has to go away.
    const std::vector<Case> cases{
        {"signature-kind-0", {"signature-editor"}, {"signature-text", "signature-html", "signature-more"}},
        {"signature-kind-1", {"signature-text"}, {"signature-html", "signature-more"}},
        {"signature-kind-2", {"signature-html", "signature-import", "signature-paste"}, {"signature-text"}},
        {"signature-kind-3", {"signature-editor", "signature-more", "signature-to-html"}, {"signature-text"}},
    };
    for (const bool dark : {false, true}) {
        AccountWindow w(false, dark);
        w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
        for (const Case& c : cases) {
            w.window.click(c.segment);
            w.settle();
            EXPECT_TRUE(w.window.find("signature-preview")) << c.segment;
            for (const char* id : c.shown) EXPECT_TRUE(w.window.find(id)) << c.segment << " " << id;
            for (const char* id : c.hidden) EXPECT_FALSE(w.window.find(id)) << c.segment << " " << id;
            w.keep_png(std::string(c.segment) + (dark ? "-dark" : "-light"));
        }
    }
}

TEST(SignatureSheet, ALongSignatureKeepsEveryLineInItsEditor) {
    AccountWindow w;
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
    w.window.click("signature-kind-1");
    std::string text;
    for (int line = 1; line <= 40; ++line) text += "Riga " + std::to_string(line) + " della firma\n";
    w.form().signature_text_input->set_input_text(text);
    w.settle();
    const auto frame = w.window.bounds("signature-text");
    const auto editor = w.window.bounds("signature-text-input");
    // Either lookup may come back empty, so the test stops here before they are dereferenced.
    ASSERT_TRUE(frame && editor);
    // The lines keep their full height and the frame scrolls over them.
    EXPECT_GT(editor->height(), frame->height());
    // Forty lines of at least 14 each make 560 or more, so lines squeezed to fit the frame would
    // fail here.
    EXPECT_GE(editor->height(), 40 * 14.0);
}

}  // namespace
}  // namespace quillery::test
