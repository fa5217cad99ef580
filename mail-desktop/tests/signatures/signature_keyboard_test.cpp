// The signature sheet worked by keyboard alone, through the window's own key
// events: Tab walks the inputs of the chosen kind first, then the sheet's
// other controls, and Space or Enter presses the one it reached.
#include "account_window.h"
#include "signatures/signature_editor.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>

namespace quillery::test {
namespace {

// Switches the kind once the sheet is open, then toggles the details only if they differ from the
// request, because a toggle can't set a given state and would otherwise close details that should
// stay open. The final settle finishes pending work before keys are sent.
void open_signature(AccountWindow& w, SignatureKind kind, bool details = false) {
    w.open(SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
    set_signature_kind(w.form(), w.app().shell, kind);
    if (details != w.form().signature_details_open) toggle_signature_details(w.form(), w.app().shell);
    w.settle();
}

// The first Tab reaches the kind picker at the top of the sheet; a round from it.
TEST(SignatureSheetKeyboard, TabWalksTheKindsInputsFirstThenEveryOtherControl) {
    const std::vector<std::string> footer{"signature-replies", "signature-cancel", "signature-save"};
    // Nine of the ten builder inputs report the id signature-editor; the note input reports its
    // own. The order within the nine is therefore left to the next test.
    const std::vector<std::string> builder_fields(9, "signature-editor");
    struct Case {
        SignatureKind kind;
        std::vector<std::vector<std::string>> round;
    };
    // Each round starts one Tab after the kind picker and ends on it again. For text that is
    // replies, cancel, save, the text input, then signature-kind-1. The inner lists just group ids
    // and are joined in order before the comparison.
    const Case cases[] = {
        {SignatureKind::none, {footer, {"signature-kind-0"}}},
        {SignatureKind::text, {footer, {"signature-text-input", "signature-kind-1"}}},
        {SignatureKind::html, {{"signature-import", "signature-paste"}, footer, {"signature-html-input", "signature-kind-2"}}},
        {SignatureKind::builder,
         {{"signature-more"},
          {"swatch-2-#34A181", "swatch-2-#18181B", "swatch-2-#2453D6", "swatch-2-#6E62F5", "swatch-2-#F2994A", "swatch-2-#E5484D"},
          // The preview's links: the website and the address.
          {"signature-to-html", "html-text-0", "html-text-0"},
          footer,
          builder_fields,
          {"signature-note", "signature-kind-3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        AccountWindow w;
        open_signature(w, c.kind, true);
        auto input = w.input();
        input.key("tab");
        std::vector<std::string> round;
        for (const auto& part : c.round) round.insert(round.end(), part.begin(), part.end());
        EXPECT_EQ(focus_round(input, w.window.window(), "tab"), round);
    }
}

// After the footer the builder's fields come in their own order, the details last.
TEST(SignatureSheetKeyboard, TheBuildersFieldsComeInTheirOrder) {
    AccountWindow w;
    open_signature(w, SignatureKind::builder, true);
    // Focus starts on save, the last footer control, so the next Tab enters the first field.
    w.reach("signature-save");
    const AccountForm& f = w.form();
    auto input = w.input();
    for (const TextInputHandle* field :
         {&f.signature_full_name_input, &f.signature_role_input, &f.signature_company_input, &f.signature_phone_input,
          &f.signature_email_input, &f.signature_website_input, &f.signature_mobile_input, &f.signature_address_input,
          &f.signature_logo_input, &f.signature_note_input}) {
        input.key("tab");
        // Compared by focus handle, since the shared id couldn't tell one field from another.
        EXPECT_TRUE((*field)->focus_handle.is_focused(w.window.window()));
    }
}

TEST(SignatureSheetKeyboard, SpaceAndEnterPressTheControlTabReached) {
    struct Case {
        const char* control;
        SignatureKind kind;
        const char* key;
        // Looks at the effect of the press and not at the focus; it runs right after the key, with
        // no settle in between.
        std::function<bool(AccountWindow&)> pressed;
    };
    const Case cases[] = {
        {"signature-more", SignatureKind::builder, "enter", [](AccountWindow& w) { return w.form().signature_details_open; }},
        {"signature-to-html", SignatureKind::builder, "space",
         [](AccountWindow& w) { return w.form().signature_draft.kind == SignatureKind::html; }},
        {"signature-paste", SignatureKind::html, "enter",
         [](AccountWindow& w) { return w.form().signature_html_input->text() == "<b>Anna</b>"; }},
        {"signature-replies", SignatureKind::text, "space", [](AccountWindow& w) { return !w.form().signature_draft.includeInReplies; }},
        {"signature-cancel", SignatureKind::text, "enter", [](AccountWindow& w) { return !w.app().sheet; }},
        {"signature-save", SignatureKind::text, "enter", [](AccountWindow& w) { return w.transport->updates.size() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        AccountWindow w;
        // The details stay closed here, so the signature-more row passes only if Enter opens them.
        open_signature(w, c.kind);
        // Has to be set before the key is pressed, as the signature-paste row takes its text from
        // here.
        QGuiApplication::clipboard()->setText("<b>Anna</b>");
        w.reach(c.control);
        w.input().key(c.key);
        EXPECT_TRUE(c.pressed(w));
    }
}

}  // namespace
}  // namespace quillery::test
