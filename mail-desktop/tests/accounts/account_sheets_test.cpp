// The account sheets in the main window, driven by element id: the provider
// list and its search, the add form and its job, the edit sheet and its save.
#include "account_window.h"
#include "accounts/account_saving.h"
#include "accounts/new_account_checks.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

void open_add(AccountWindow& w) {
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    w.window.draw();
}

// The form of Altro IMAP, found by a search for "imap".
void open_custom_form(AccountWindow& w) {
    open_add(w);
    w.type_into(w.form().provider_search_input, "imap");
    w.window.draw();
    w.window.click("provider-Altro IMAP");
}

TEST(AddAccountSheet, ProviderListSearchAndTiles) {
    for (bool dark : {false, true}) {
        AccountWindow w(false, dark);
        open_add(w);
        for (const char* tile : {"provider-Gmail", "provider-Aruba PEC", "provider-Altro IMAP", "provider-OVHcloud"})
            EXPECT_TRUE(w.window.find(tile)) << tile;
        EXPECT_NE(w.text_of("add-account-scroll").find("Servizi di posta"), std::string::npos);
        w.keep_png(dark ? "add-account-providers-dark" : "add-account-providers-light");
    }
    AccountWindow w;
    open_add(w);
    w.type_into(w.form().provider_search_input, "POSTA IN EUROPA ");
    w.window.draw();
    EXPECT_TRUE(w.window.find("provider-GMX"));
    EXPECT_FALSE(w.window.find("provider-Gmail"));
    w.type_into(w.form().provider_search_input, "zzz");
    w.window.draw();
    EXPECT_NE(w.text_of("add-account-scroll").find("Nessun servizio trovato"), std::string::npos);
    w.window.click("provider-custom");
    EXPECT_EQ(w.form().chosen_provider, MailProvider::custom);
    EXPECT_TRUE(w.form().server_settings_shown);
    w.window.click("add-account-back");
    EXPECT_FALSE(w.form().chosen_provider);
    // Enter in the search opens the first match; with none, nothing.
    w.type_into(w.form().provider_search_input, "nessuno");
    w.form().provider_search_input->submit();
    EXPECT_FALSE(w.form().chosen_provider);
    w.type_into(w.form().provider_search_input, "mail");
    w.form().provider_search_input->submit();
    EXPECT_EQ(w.form().chosen_provider, MailProvider::gmail);
    EXPECT_FALSE(focus_provider_search(w.form(), w.app(), w.window.window()));
}

TEST(AddAccountSheet, ChecksThenAddsWithTheTypedPasswordAndOpensTheNewAccount) {
    AccountWindow w;
    open_add(w);
    w.window.click("provider-Gmail");
    w.window.draw();
    EXPECT_NE(w.text_of("add-account-sheet").find("Collega Gmail"), std::string::npos);
    EXPECT_NE(w.text_of("add-account-sheet").find("Usa una password per le app"), std::string::npos);
    AccountForm& f = w.form();
    w.type_into(f.email_input, "a1@esempio.it");  // already connected
    w.type_into(f.password_input, "  spazi  ");
    w.window.click("save-account");
    EXPECT_EQ(f.add_error, "Questa casella è già collegata.");
    EXPECT_EQ(f.password_input->text(), "  spazi  ");
    w.keep_png("add-account-error-light");
    w.type_into(f.email_input, "Nuova@Gmail.com ");
    w.transport->test_error = "Accesso IMAP fallito";
    w.window.click("save-account");
    EXPECT_TRUE(f.adding_account);
    EXPECT_EQ(f.password_input->text(), "");
    w.window.draw();
    EXPECT_EQ(w.text_of("save-account"), "Verifico…");
    w.settle();
    EXPECT_FALSE(f.adding_account);
    EXPECT_EQ(f.add_error,
              "Nome utente o password non accettati dal server. Con Gmail serve una password per le app.");
    ASSERT_EQ(w.transport->passwords.size(), 1u);
    EXPECT_EQ(w.transport->passwords[0], "  spazi  ");
    EXPECT_FALSE(add_form_complete(f));  // the password has to be typed again

    w.transport->test_error.reset();
    w.type_into(f.password_input, "giusta");
    f.password_input->submit();  // Enter runs the same checks
    w.settle();
    EXPECT_FALSE(w.app().sheet);
    ASSERT_EQ(w.transport->tested.size(), 2u);
    const Account& added = w.transport->tested.back();
    EXPECT_EQ(added.email, "nuova@gmail.com");
    EXPECT_EQ(added.displayName, "Gmail · Nuova");
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Account, added.id));
    EXPECT_EQ(w.app().accounts.size(), 3u);
    EXPECT_EQ(w.transport->passwords.back(), "giusta");
}

TEST(AddAccountSheet, AFailureAfterTheSheetClosedIsAToastAndDemoNeverConnects) {
    AccountWindow w;
    open_add(w);
    w.window.click("provider-Yahoo Mail");
    w.type_into(w.form().email_input, "x@yahoo.com");
    w.type_into(w.form().password_input, "p");
    w.transport->test_error = "Risoluzione server IMAP fallita: Name or service not known";
    w.window.click("save-account");
    w.window.click("add-account-cancel");
    w.settle();
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "Server non trovato: controlla il nome del server e la connessione a internet.");
    EXPECT_EQ(w.app().toast->kind, ToastKind::Error);

    AccountWindow demo(true);
    open_add(demo);
    demo.window.click("provider-Gmail");
    demo.type_into(demo.form().email_input, "x@gmail.com");
    demo.type_into(demo.form().password_input, "p");
    demo.window.draw();
    EXPECT_TRUE(demo.window.find("add-account-demo"));
    demo.form().password_input->submit();
    EXPECT_FALSE(demo.form().adding_account);
    EXPECT_TRUE(demo.transport->tested.empty());
    demo.keep_png("add-account-form-demo-light");
}

// "IMAP" names Altro IMAP and is in the description of six others: the one it
// names leads. The search stays above the list, and the form opens at its top
// however far the list was scrolled.
TEST(AddAccountSheet, TheSearchRanksNamesFirstStaysAboveTheListAndTheFormOpensAtItsTop) {
    AccountWindow w;
    w.window.window().resize(QSize(1080, 640));
    open_add(w);
    w.type_into(w.form().provider_search_input, "IMAP");
    w.window.draw();
    const std::vector<MailProvider> found = filtered_providers(w.form());
    ASSERT_GT(found.size(), 1u);
    EXPECT_EQ(found.front(), MailProvider::custom);
    EXPECT_LT(w.window.bounds("provider-Altro IMAP")->top(), w.window.bounds("provider-Libero Mail")->top());

    w.type_into(w.form().provider_search_input, "");
    w.window.draw();
    const QRectF search = *w.window.bounds("provider-search");
    const QRectF scroll = *w.window.bounds("add-account-scroll");
    EXPECT_LE(search.bottom(), scroll.top());
    w.window.scroll("add-account-scroll", QPointF(0, -1e9));
    EXPECT_EQ(*w.window.bounds("provider-search"), search) << "the search does not scroll away";
    ASSERT_GT(w.form().add_scroll.offset().y(), 0);
    w.window.click("provider-Altro IMAP");
    w.window.draw();
    EXPECT_EQ(w.form().add_scroll.offset().y(), 0);
    EXPECT_GE(w.window.bounds("add-account-email")->top(), w.window.bounds("add-account-scroll")->top() + 24);
    w.keep_png("add-account-custom-form-light");
}

// A search typed after scrolling the full list shows its first result,
// not the place the longer list was scrolled to.
TEST(AddAccountSheet, ANewSearchShowsItsFirstResult) {
    AccountWindow w;
    w.window.window().resize(QSize(1080, 640));
    open_add(w);
    w.window.scroll("add-account-scroll", QPointF(0, -1e9));
    ASSERT_GT(w.form().add_scroll.offset().y(), 0);
    w.window.click("provider-search");
    w.window.render();  // the focused input takes typing once painted
    w.window.type("IMAP ");
    w.window.draw();
    EXPECT_EQ(w.form().provider_search_input->text(), "IMAP ");
    const auto first = w.window.bounds("provider-Altro IMAP"), view = w.window.bounds("add-account-scroll");
    ASSERT_TRUE(first && view);
    EXPECT_GE(first->top(), view->top());
    EXPECT_LE(first->bottom(), view->bottom());
}

// Tab walks the custom form down to its server fields below the view: each
// one comes into view, so what the user types lands in it.
TEST(AddAccountSheet, TabBringsEachFieldIntoViewAndTypingReachesIt) {
    AccountWindow w;
    w.window.window().resize(QSize(1080, 640));
    open_custom_form(w);
    w.window.click("add-account-email");
    const std::vector<std::pair<const char*, TextInputHandle AccountForm::*>> walk{
        {"add-account-password", &AccountForm::password_input},   {"add-account-sender-name", &AccountForm::sender_name_input},
        {"add-account-display-name", &AccountForm::display_name_input}, {"add-account-icon-site", &AccountForm::icon_domain_input},
        {"add-account-username", &AccountForm::username_input},   {"add-account-imap-host", &AccountForm::imap_host_input},
        {"add-account-imap-port", &AccountForm::imap_port_input}, {"add-account-smtp-host", &AccountForm::smtp_host_input},
        {"add-account-smtp-port", &AccountForm::smtp_port_input}};
    for (const auto& [id, input] : walk) {
        w.window.press("tab");
        w.window.draw();
        const QRectF box = *w.window.bounds(id);
        const QRectF view = *w.window.bounds("add-account-scroll");
        EXPECT_TRUE(box.top() >= view.top() && box.bottom() <= view.bottom()) << id;
        const std::string before = (w.form().*input)->text();
        w.window.render();  // the focused input takes typing once painted
        w.window.type("7");
        EXPECT_EQ((w.form().*input)->text(), before + "7") << id;
    }
}

// An error from a check goes when the user edits one of the texts it was
// about; editing anything else leaves it.
TEST(AddAccountSheet, ACheckErrorGoesWhenTheUserEditsWhatItWasAbout) {
    struct Case {
        const char* what;
        const char* smtp_port;
        std::optional<std::string> connection_error;
        const char* unrelated;  // a field whose edit leaves the error
        const char* related;    // a field whose edit clears it
    };
    const Case cases[] = {
        {"a refused login", "465", "Accesso IMAP fallito", "add-account-sender-name", "add-account-password"},
        {"a server that is not found", "465", "Risoluzione server IMAP fallita", "add-account-display-name",
         "add-account-imap-host"},
        {"a wrong SMTP port", "25", std::nullopt, "add-account-imap-host", "add-account-smtp-port"},
    };
    for (const Case& c : cases) {
        AccountWindow w;
        open_custom_form(w);
        AccountForm& f = w.form();
        w.type_into(f.email_input, "nuova@esempio.it");
        w.type_into(f.password_input, "segreta");
        w.type_into(f.imap_host_input, "imap.esempio.it");
        w.type_into(f.imap_port_input, "993");
        w.type_into(f.smtp_host_input, "smtp.esempio.it");
        w.type_into(f.smtp_port_input, c.smtp_port);
        w.transport->test_error = c.connection_error;
        w.window.click("save-account");
        w.settle();
        ASSERT_TRUE(f.add_error) << c.what;
        ASSERT_TRUE(w.window.find("add-account-error")) << c.what;
        for (const char* field : {c.unrelated, c.related}) {
            // Wheeled down from the top until the field is in view, as a user would.
            w.window.scroll("add-account-scroll", QPointF(0, 1e9));
            for (int step = 0; step < 20 && w.window.bounds(field)->bottom() > w.window.bounds("add-account-scroll")->bottom(); ++step)
                w.window.scroll("add-account-scroll", QPointF(0, -100));
            w.window.click(field);
            w.window.render();  // the focused input takes typing once painted
            w.window.type("x");
            EXPECT_EQ(w.window.find("add-account-error") != nullptr, field == c.unrelated) << c.what << ", " << field;
        }
    }
}

// A press on a field's box puts the caret at the end of its text; a press on
// the text itself still places the caret under the pointer.
TEST(AccountSheets, APressOnAFieldBoxPutsTheCaretAtTheEndOfItsText) {
    AccountWindow w;
    open_add(w);
    w.window.click("provider-Gmail");
    AccountForm& f = w.form();
    w.type_into(f.sender_name_input, "Mario Rossi");
    f.sender_name_input->move_to(0);
    w.window.draw();
    const QRectF box = *w.window.bounds("add-account-sender-name");
    w.window.click_at(QPointF(box.left() + 4, box.center().y()));
    EXPECT_TRUE(f.sender_name_input->focus_handle.is_focused(w.window.window()));
    EXPECT_EQ(f.sender_name_input->caret(), f.sender_name_input->text().size());
    const QRectF text = *w.window.bounds("add-account-sender-name-input");
    w.window.click_at(QPointF(text.left() + 1, text.center().y()));
    EXPECT_EQ(f.sender_name_input->caret(), 0u);

    w.app().shell.close_sheet();
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, w.app().accounts.front().id));
    w.type_into(f.edit_icon_domain_input, "esempio.it");
    f.edit_icon_domain_input->move_to(0);
    w.window.draw();
    const QRectF icon = *w.window.bounds("edit-icon-domain");
    w.window.click_at(QPointF(icon.left() + 4, icon.center().y()));
    EXPECT_EQ(f.edit_icon_domain_input->caret(), f.edit_icon_domain_input->text().size());
}

TEST(EditAccountSheet, SavesOnlyWhatItChangedAndKeepsTheStoredPasswordWhenBlank) {
    AccountWindow w;
    // A sync wrote its time and error after the snapshot was read.
    Account synced = *(*w.harness.store->account_by_id("a1"));
    synced.lastError = "Accesso IMAP fallito";
    synced.lastSyncAt = utc_now();
    ASSERT_TRUE(w.harness.store->upsert_account(synced));
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1"));
    w.window.draw();
    EXPECT_NE(w.text_of("edit-account-sheet").find("(esempio.it)"), std::string::npos);
    w.keep_png("edit-account-light");
    AccountForm& f = w.form();
    w.type_into(f.edit_sender_name_input, "Mario\nRossi");
    w.window.click("edit-save");
    EXPECT_EQ(f.edit_error, "Il nome mittente contiene caratteri non validi.");
    w.type_into(f.edit_display_name_input, "  ");
    w.type_into(f.edit_sender_name_input, "Mario Rossi");
    w.type_into(f.edit_icon_domain_input, " ");
    w.window.click("swatch-1-#E5484D");
    w.window.click("edit-save");
    EXPECT_TRUE(f.account_saving);
    w.window.click("edit-save");  // the second click meets a disabled button
    w.settle();
    ASSERT_EQ(w.transport->updates.size(), 1u);
    const Account& written = w.transport->updates[0];
    EXPECT_EQ(written.displayName, "a1@esempio.it");
    EXPECT_EQ(written.senderName, "Mario Rossi");
    EXPECT_EQ(written.colorHex, "#E5484D");
    EXPECT_FALSE(written.iconDomain);
    EXPECT_EQ(written.lastError, "Accesso IMAP fallito");  // the sync's record is not overwritten
    EXPECT_EQ(w.transport->new_passwords[0], std::optional<std::string>(""));
    EXPECT_FALSE(w.app().sheet);

    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1"));
    w.transport->update_error = "Impossibile salvare la casella";
    w.type_into(f.edit_password_input, "nuova");
    f.edit_password_input->submit();
    w.settle();
    EXPECT_EQ(w.transport->new_passwords.back(), std::optional<std::string>("nuova"));
    EXPECT_EQ(f.edit_error, "Modifiche non salvate: Impossibile salvare la casella");
    EXPECT_EQ(f.edit_password_input->text(), "");
    EXPECT_TRUE(w.app().sheet);
}

TEST(EditAccountSheet, SignatureRoundTripReturnsToTheEditSheetWithItsTyping) {
    AccountWindow w;
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, "a2"));
    w.type_into(w.form().edit_display_name_input, "Non salvato");
    w.window.click("edit-signature");
    EXPECT_EQ(w.app().sheet, SheetKind::with_id(SheetKind::Kind::Signature, "a2"));
    w.window.click("signature-cancel");
    EXPECT_EQ(w.app().sheet, SheetKind::with_id(SheetKind::Kind::EditAccount, "a2"));
    EXPECT_EQ(w.form().edit_display_name_input->text(), "Non salvato");
    // A missing account shows the missing body.
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, "sparito"));
    EXPECT_NE(w.text_of("sheet").find("Nessuna casella"), std::string::npos);
}

}  // namespace
}  // namespace quillery::test
