// The one block of state behind the three account sheets (adding an account,
// editing one, editing its signature). Its 27 inputs are made once with the
// root view and reused by every opening of a sheet; a sheet keeps nothing of
// its own, and only its preparation refills the part it shows.
#pragma once

#include "accounts/new_account_checks.h"
#include "input/field_ring.h"
#include "input/text_input.h"
#include "mail_html/mail_document.h"
#include "models/provider.h"
#include "models/signature.h"
#include "qui/entity.h"
#include "qui/layout.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct SheetKind;

using TextInputHandle = qui::Entity<TextInput>;

struct FormPlaceholder {
    TextInputHandle input;
    std::string source;  // Italian source text; empty: no placeholder
};

// A parsed signature kept with the HTML it was parsed from.
using SignatureDocumentSlot = std::optional<std::pair<std::string, SharedMailDocument>>;

struct AccountForm {
    std::string add_color = "#34A181";
    std::string last_email_text;
    std::string edit_color = "#34A181";
    AccountSignature signature_draft = default_signature_draft();
    std::vector<FormPlaceholder> form_placeholders;
    std::vector<qui::Subscription> form_subscriptions;
    std::optional<std::string> signature_return_account;
    SignatureDocumentSlot signature_preview_document;
    std::optional<std::string> add_error, edit_error, signature_error;
    // The texts the add error is about: an edit of one of them clears it.
    std::vector<NewAccountField> add_error_about;
    // The add sheet's scrolling body: the provider list and the form each open at their top.
    qui::ScrollHandle add_scroll;

    // Add-account inputs.
    TextInputHandle provider_search_input, email_input, password_input, sender_name_input, display_name_input,
        icon_domain_input, username_input, imap_host_input, imap_port_input, smtp_host_input, smtp_port_input;
    // Edit-account inputs.
    TextInputHandle edit_display_name_input, edit_sender_name_input, edit_icon_domain_input, edit_password_input;
    // Signature inputs; 18 to 27 hold the builder's fields.
    TextInputHandle signature_text_input, signature_html_input, signature_full_name_input, signature_role_input,
        signature_company_input, signature_phone_input, signature_mobile_input, signature_email_input,
        signature_website_input, signature_address_input, signature_logo_input, signature_note_input;

    std::map<std::string, SignatureDocumentSlot> signature_previews;
    bool server_settings_shown = false;
    bool adding_account = false;
    bool account_saving = false;
    bool signature_details_open = false;
    std::optional<MailProvider> chosen_provider;

    static AccountSignature default_signature_draft();
};

inline constexpr std::array<const char*, 6> new_account_palette{"#34A181", "#4C6FFF", "#F2994A",
                                                                "#B15CF0", "#E5484D", "#0EA5B7"};
inline constexpr std::size_t kProviderCount = 16;
// In the order the add-account sheet lists and searches them.
inline constexpr std::array<MailProvider, kProviderCount> provider_list_order{
    MailProvider::gmail, MailProvider::icloud,   MailProvider::yahoo,   MailProvider::aol,
    MailProvider::fastmail, MailProvider::gmx,   MailProvider::webde,   MailProvider::orange,
    MailProvider::libero, MailProvider::virgilio, MailProvider::tiscali, MailProvider::aruba,
    MailProvider::arubaPEC, MailProvider::hostinger, MailProvider::ovh, MailProvider::custom};

// The example texts of the placeholders, repeated inside the check messages.
inline constexpr const char* kExampleAddress = "mario.rossi@esempio.it";
inline constexpr const char* kExampleImapHost = "imap.esempio.it";
inline constexpr const char* kExampleSmtpHost = "smtp.esempio.it";

// Creates the 27 inputs in their order and subscribes the form's handler to each.
void build_account_form(AccountForm& form, Shell& shell);
// Sets every placeholder again through the translator (after a language change).
void retranslate_form_placeholders(AccountForm& form);
// Refills the part of the form the sheet shows; called before it becomes the open sheet.
void prepare_account_sheet(AccountForm& form, Shell& shell, const SheetKind& kind);
// Replaces the whole text: caret at the end, undo history cleared.
void set_form_input_text(const TextInputHandle& input, std::string_view text);
// Moves the focus through the open account sheet's inputs, wrapping around.
void focus_next_form_field(AccountForm& form, Shell& shell, int direction, qui::Window& window);
// The open sheet's inputs in their Tab order, and the demo's password that Tab skips.
FieldRing sheet_field_ring(const AccountForm& form, const Shell& shell);
// What Tab and Shift+Tab do in an account sheet: the inputs as above, then on
// from the last (or back from the first) through the sheet's other controls.
void tab_in_account_sheet(AccountForm& form, Shell& shell, int direction, qui::Window& window);
// Empties both password inputs; run whenever an account sheet closes.
void clear_form_passwords(AccountForm& form);

}  // namespace quillery
