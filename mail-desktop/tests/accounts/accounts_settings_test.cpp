// The Accounts and Signatures settings pages drawn on their own, as the
// settings window hosts them, with the account menu.
#include "account_window.h"
#include "accounts/account_widgets.h"
#include "accounts/accounts_settings.h"
#include "app/mail_app_options.h"
#include "qui/text.h"
#include "signatures/signatures_settings.h"
#include "theme/theme.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Draws one settings page at a time in a bare test window over seeded accounts, and checks its
// rows, cards and menus by element id. The two page functions give the renderers one signature, so
// PageWindow can host either and calls it with the harness's app when the window renders. Tests
// write to the app state directly, ask for a redraw and read the result through text_of, which
// draws first. Work that a click starts, such as saving the replies switch, ends in
// shell.settle().
qui::AnyElement accounts_page(AppParts& app, qui::Window& window) { return render_accounts_settings(app, window); }

// This page also takes the account form, which holds the cache of parsed signature previews.
qui::AnyElement signatures_page(AppParts& app, qui::Window& window) {
    return render_signatures_settings(app, app.account_form, window);
}

// The view's callback captures this, so a PageWindow has to stay where it was built: a copy or a
// move would leave the window drawing from the old object.
struct PageWindow {
    explicit PageWindow(std::function<qui::AnyElement(AppParts&, qui::Window&)> page, bool dark = false)
        : shell(false, seeded_store(),
                [dark](MailAppOptions& o) {
                    o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
                    o.transport = std::make_shared<AccountTransport>();
                }),
          window(qui::testing::view_of([this, page](qui::Window& w) {
                     return qui::into_element(qui::div().size_full().p(24).bg(current_theme().background).text_color(
                         current_theme().text).child(page(*shell.app, w)));
                 }),
                 QSize(760, 900)) {
        shell.settle();
        window.draw();
    }
    // Joins the texts below the element in tree order with a "|" after each, so a search for a
    // phrase cannot match across two neighbouring texts. An id that is not found gives an empty
    // string.
    std::string text_of(const std::string& id) {
        window.draw();
        qui::Element* root = window.find(id);
        std::string out;
        std::function<void(qui::Element&)> walk = [&](qui::Element& e) {
            if (auto* text = dynamic_cast<qui::Text*>(&e)) out += text->content().toStdString() + "|";
            for (auto& child : e.child_elements())
                if (child) walk(*child);
        };
        if (root) walk(*root);
        return out;
    }
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    // Declared before the window because members are built in this order and the window's view
    // reads shell.app. Destruction runs the other way, so the window goes first.
    ViewHarness shell;
    qui::testing::TestWindow window;
};

TEST(AccountsSettings, RowsShowTheSyncStateAndTheMenuOpensTheSheets) {
    for (bool dark : {false, true}) {
        PageWindow w(accounts_page, dark);
        const std::string a2 = w.text_of("account-row-a2");
        EXPECT_NE(a2.find("Accesso IMAP fallito"), std::string::npos);
        EXPECT_NE(w.text_of("account-row-a1").find("In attesa della prima sincronizzazione"), std::string::npos);
        EXPECT_NE(w.text_of("accounts-settings").find("copia sul PC"), std::string::npos);
        w.keep_png(dark ? "accounts-settings-dark" : "accounts-settings-light");
    }
    PageWindow w(accounts_page);
    // Set by hand, with no sync behind it. The running text has to show even on a2, whose row
    // showed an error a moment ago.
    w.shell.app->sync_running = true;
    w.shell.app->shell.redraw();
    EXPECT_NE(w.text_of("account-row-a2").find("Sincronizzazione in corso…"), std::string::npos);
    w.window.click("account-sync-a1");  // dimmed: nothing starts
    w.shell.app->sync_running = false;
    w.window.click("account-manage-a1-button");
    w.window.draw();
    EXPECT_NE(w.text_of("dropdown-panel").find("Nessuna"), std::string::npos);  // the kind of a blank legacy signature
    w.window.click("remove");
    ASSERT_TRUE(w.shell.app->sheet);
    EXPECT_EQ(w.shell.app->sheet->kind, SheetKind::Kind::Confirm);
    // Remove only asks: both accounts are still listed while the confirmation sheet is open.
    EXPECT_EQ(w.shell.app->accounts.size(), 2u);
    w.window.click("account-manage-a1-button");
    w.window.click("signature");
    EXPECT_EQ(w.shell.app->sheet, SheetKind::with_id(SheetKind::Kind::Signature, "a1"));
    // With no accounts the page draws its empty state, whose button opens the add sheet.
    w.shell.app->accounts.clear();
    w.shell.app->shell.redraw();
    w.window.click("accounts-empty-add");
    EXPECT_EQ(w.shell.app->sheet, SheetKind::of(SheetKind::Kind::AddAccount));
}

TEST(SignaturesSettings, CardsShowKindPreviewAndTheRepliesSwitch) {
    PageWindow w(signatures_page);
    AppParts& app = *w.shell.app;
    // A reference into app.accounts, so it is used only until settle() reloads that list.
    Account& first = app.accounts[0];
    first.signature = "Saluti\nMario";
    AccountSignature blank_builder;
    blank_builder.kind = SignatureKind::builder;
    // An accent colour alone is not content: the card below must still say that there is no
    // signature.
    blank_builder.fields.accentHex = "#E5484D";
    app.accounts[1].signatureConfig = blank_builder;
    app.shell.redraw();
    const std::string card_a1 = w.text_of("signature-card-a1");
    EXPECT_NE(card_a1.find("Testo"), std::string::npos);
    EXPECT_NE(card_a1.find("Saluti"), std::string::npos);
    const std::string card_a2 = w.text_of("signature-card-a2");
    EXPECT_NE(card_a2.find("Costruttore"), std::string::npos);
    EXPECT_NE(card_a2.find("Nessuna firma: i messaggi da questa casella partono senza."), std::string::npos);
    EXPECT_TRUE(w.window.find("signature-replies-a2"));
    w.keep_png("signatures-settings-light");
    // The preview is parsed once per HTML text.
    const SharedMailDocument parsed = app.account_form.signature_previews["a1"]->second;
    w.window.draw();
    // The pointers are compared, not the contents: a second parse would give an equal document at
    // another address.
    EXPECT_EQ(app.account_form.signature_previews["a1"]->second, parsed);
    // Switching off shows at once; a failed write comes back on after the reload.
    auto transport = std::static_pointer_cast<AccountTransport>(app.transport);
    transport->update_error = "Impossibile salvare la casella";
    // The signature was set in memory alone. Writing it to the store gives the reload a record to
    // come back to, with the replies switch still on.
    ASSERT_TRUE(w.shell.store->upsert_account(first));
    w.window.click("signature-replies-a1");
    // Read before settle(), while the save is still held, so this is the immediate change.
    EXPECT_FALSE(account_signature(app.accounts[0]).includeInReplies);
    w.shell.settle();
    EXPECT_TRUE(account_signature(app.accounts[0]).includeInReplies);
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "Modifiche non salvate: Impossibile salvare la casella");
    // Removed accounts leave the cache.
    app.accounts.erase(app.accounts.begin());
    app.shell.redraw();
    w.window.draw();
    // Asked with contains, because the index operator would itself put an empty entry back.
    EXPECT_FALSE(app.account_form.signature_previews.contains("a1"));
}

}  // namespace
}  // namespace quillery::test
