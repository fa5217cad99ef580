// The signature sheet in the main window, by element id, light and dark.
#include "account_window.h"
#include "signatures/signature_editor.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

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
