// The form behind the account sheets: what each opening resets, the Tab
// ring, the typed address that fills the other fields, and the placeholders
// after a change of language.
#include "account_window.h"
#include "accounts/account_form.h"
#include "accounts/account_saving.h"
#include "i18n/translator.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Drives the account form through the app's shell: a test opens a sheet, types or picks a
// provider, then reads the form's inputs and flags directly. Each test builds its own
// AccountWindow, so what one leaves in the form cannot reach the next. Within a test the state
// does carry over, and several steps rely on it, such as reopening a sheet over the one already
// open. The tests for Tab call focus_next_form_field themselves instead of sending keys, which
// lets them start from no focus and step either way.
TEST(AccountForm, AddSheetResetsEverythingButAFormWhoseCheckIsRunning) {
    AccountWindow w;
    AccountForm& f = w.form();
    EXPECT_EQ(f.form_placeholders.size(), 27u);
    EXPECT_EQ(f.form_subscriptions.size(), 27u);
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    EXPECT_EQ(f.add_color, "#F2994A");  // two accounts: the third colour
    choose_provider(w.form(), w.app(), MailProvider::gmail);
    w.type_into(f.email_input, "mario@gmail.com");
    w.type_into(f.password_input, "segreto");
    f.add_error = "vecchio";
    w.app().shell.close_sheet();
    EXPECT_EQ(f.password_input->text(), "");  // closing wipes the typed password
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    EXPECT_FALSE(f.chosen_provider);
    EXPECT_FALSE(f.add_error);
    EXPECT_FALSE(f.server_settings_shown);
    // The address typed before closing must be gone, along with the user name and display name
    // that follow from it. The ports below are not blanked but return to 993 and 465.
    for (const TextInputHandle* input : {&f.email_input, &f.username_input, &f.display_name_input, &f.imap_host_input})
        EXPECT_EQ((*input)->text(), "");
    EXPECT_EQ(f.imap_port_input->text(), "993");
    EXPECT_EQ(f.smtp_port_input->text(), "465");
    // With no provider chosen the sheet starts on its list, so the search field takes the focus.
    EXPECT_EQ(w.window.window().focused(), std::optional(f.provider_search_input->focus_handle));

    choose_provider(w.form(), w.app(), MailProvider::icloud);
    w.type_into(f.email_input, "in.corso@icloud.com");
    // Stands in for a check under way. The same opening that cleared the Gmail entries above must
    // now leave the provider and the address alone, since the check is working on them.
    f.adding_account = true;
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    EXPECT_EQ(f.chosen_provider, MailProvider::icloud);
    EXPECT_EQ(f.email_input->text(), "in.corso@icloud.com");
}

// The user name copies the address as typed, while the display name joins the provider's name and
// the address with a capital: "an" under Gmail gives "Gmail · An". type_into replaces what the
// input held, so "an" after "a" reads "an" and not "aan".
TEST(AccountForm, TheTypedAddressFillsUserNameAndAutomaticDisplayName) {
    AccountWindow w;
    AccountForm& f = w.form();
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    w.type_into(f.email_input, "a");
    EXPECT_EQ(f.username_input->text(), "a");
    EXPECT_EQ(f.display_name_input->text(), "");  // no provider yet
    choose_provider(w.form(), w.app(), MailProvider::gmail);
    EXPECT_EQ(f.display_name_input->text(), "Gmail · A");
    w.type_into(f.email_input, "an");
    EXPECT_EQ(f.username_input->text(), "an");
    EXPECT_EQ(f.display_name_input->text(), "Gmail · An");
    // A change of provider rewrites the automatic name and the server fields, here the SMTP port
    // from its provider's settings.
    choose_provider(w.form(), w.app(), MailProvider::icloud);
    EXPECT_EQ(f.display_name_input->text(), "iCloud Mail · An");
    EXPECT_EQ(f.smtp_port_input->text(), "587");
    // A name typed by hand ends the automatic one: neither the longer address nor the later change
    // of provider touches "Lavoro", though the user name still follows the address.
    w.type_into(f.display_name_input, "Lavoro");
    w.type_into(f.email_input, "anna");
    EXPECT_EQ(f.display_name_input->text(), "Lavoro");
    EXPECT_EQ(f.username_input->text(), "anna");
    choose_provider(w.form(), w.app(), MailProvider::custom);
    EXPECT_TRUE(f.server_settings_shown);
    EXPECT_EQ(f.imap_host_input->text(), "imap.mail.me.com");  // custom keeps what the servers held
    EXPECT_EQ(f.display_name_input->text(), "Lavoro");
}

TEST(AccountForm, TabWalksTheOpenSheetsInputsAndWraps) {
    AccountWindow w;
    AccountForm& f = w.form();
    qui::Window& window = w.window.window();
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    // Opening the sheet focused the search field; clearing that shows that the call itself moves
    // nothing while the provider list is up.
    window.blur();
    focus_next_form_field(w.form(), w.app(), 1, window);  // provider list: nothing
    EXPECT_FALSE(window.focused());
    choose_provider(w.form(), w.app(), MailProvider::gmail);
    // From no focus, a step back lands on the last input and a step forward from there wraps to
    // the first, the address.
    window.blur();
    focus_next_form_field(w.form(), w.app(), -1, window);
    EXPECT_EQ(window.focused(), std::optional(f.icon_domain_input->focus_handle));
    focus_next_form_field(w.form(), w.app(), 1, window);
    EXPECT_EQ(window.focused(), std::optional(f.email_input->focus_handle));
    // Showing the server settings puts their inputs at the end of the ring, so the step back from
    // the address now reaches the SMTP port instead of the icon domain.
    toggle_server_settings(w.form(), w.app());
    focus_next_form_field(w.form(), w.app(), -1, window);
    EXPECT_EQ(window.focused(), std::optional(f.smtp_port_input->focus_handle));

    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1"));
    EXPECT_EQ(window.focused(), std::optional(f.edit_display_name_input->focus_handle));
    focus_next_form_field(w.form(), w.app(), -1, window);
    EXPECT_EQ(window.focused(), std::optional(f.edit_password_input->focus_handle));
}

TEST(AccountForm, DemoEditSheetMakesThePasswordReadOnlyAndTabSkipsIt) {
    AccountWindow w(true);
    AccountForm& f = w.form();
    qui::Window& window = w.window.window();
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1"));
    EXPECT_TRUE(f.edit_password_input->read_only);
    // The same step back from the display name reaches the password in an ordinary window; here it
    // passes over the read-only field to the one before it.
    focus_next_form_field(w.form(), w.app(), -1, window);
    EXPECT_EQ(window.focused(), std::optional(f.edit_icon_domain_input->focus_handle));
}

TEST(AccountForm, SignatureSheetPrefillsBlankBuilderFieldsAndDecidesTheDetails) {
    struct Case {
        std::optional<AccountSignature> stored;
        std::optional<std::string> icon_domain;
        std::string full_name, website;
        bool details;
    };
    AccountSignature typed;
    typed.kind = SignatureKind::builder;
    typed.fields.role = "Tecnico";
    typed.fields.accentHex = "#34a181";
    AccountSignature accented;
    accented.fields.accentHex = "#4C6FFF";
    // With nothing stored, the name comes from the sender name and the website is filled unless
    // the icon domain is google.com. The stored builder signature with a role gets no prefill, so
    // its blanks stay blank. The last case stores just an accent: it is still prefilled, and its
    // details open.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, "Mittente", "esempio.it", false},
        {std::nullopt, std::string("google.com"), "Mittente", "", false},
        {typed, std::nullopt, "", "", false},
        {accented, std::nullopt, "Mittente", "esempio.it", true},
    };
    for (const Case& c : cases) {
        AccountWindow w;
        Account account = w.app().accounts.front();
        account.senderName = "Mittente";
        account.signatureConfig = c.stored;
        account.iconDomain = c.icon_domain;
        // The changed account has to be back in the app's list before the sheet opens, because
        // opening is what fills the fields.
        w.app().accounts.front() = account;
        w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, account.id));
        EXPECT_EQ(w.form().signature_full_name_input->text(), c.full_name);
        EXPECT_EQ(w.form().signature_website_input->text(), c.website);
        EXPECT_EQ(w.form().signature_details_open, c.details);
    }
}

TEST(AccountForm, PlaceholdersFollowTheLanguageEvenForHiddenInputs) {
    AccountWindow w;
    TranslationCatalog catalog;
    // No sheet is open in this test, so the signature input is hidden throughout. Entries are
    // keyed by the Italian text, and installing a catalog alone is not enough: the placeholders
    // change when they are retranslated.
    catalog.language = "en";
    catalog.entries.emplace("Scrivi qui il testo della firma…", "Write the signature here…");
    install_catalog(catalog);
    retranslate_form_placeholders(w.form());
    EXPECT_EQ(w.form().signature_text_input->placeholder, "Write the signature here…");
    // Puts Italian back for the tests that run after this one, and checks that the English text
    // does not stick.
    install_catalog(load_catalog("it"));
    retranslate_form_placeholders(w.form());
    EXPECT_EQ(w.form().signature_text_input->placeholder, "Scrivi qui il testo della firma…");
}

}  // namespace
}  // namespace quillery::test
