/*
 * Creates, refills and walks through the inputs shared by the three account sheets. The form has
 * to be built once before anything else here runs, since the other functions use its input handles
 * without checking them. Opening a sheet then refills its part from the shell's snapshot, and Tab
 * asks the shell which sheet is shown and derives the reachable inputs from that and from the
 * form's state. Edits travel back through one handler, subscribed to each input when it is made.
 */
#include "accounts/account_form.h"

#include "accounts/account_saving.h"
#include "accounts/account_sheets.h"
#include "core/ascii.h"
#include "core/secret_string.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "models/account.h"
#include "qui/window.h"
#include "shell/shell.h"

#include <algorithm>

namespace quillery {

namespace {

struct InputStyle {
    unsigned rows = 1;
    float font_size = 14;
    float line_height = 20;
};

constexpr InputStyle kSingle{};

// Makes one input and registers it twice in the form: with its untranslated placeholder, so that a
// language change can translate it again, and with a subscription that leads its events to
// on_form_input_event. A style of more than one row makes the input multiline.
TextInputHandle new_form_input(AccountForm& form, Shell& shell, const std::string& placeholder, bool masked,
                               InputStyle style) {
    TextInputOptions options;
    options.placeholder = placeholder.empty() ? std::string() : tr(placeholder);
    options.masked = masked;
    options.multiline = style.rows > 1;
    options.rows = std::max(1u, style.rows);
    options.font_size = style.font_size;
    options.line_height = style.line_height;
    TextInputHandle input = qui::make_entity<TextInput>(options);
    form.form_placeholders.push_back({input, placeholder});
    // The handler holds the input weakly, so the subscription does not keep its own input alive.
    // Locking it then keeps the input in existence for the length of the call.
    std::weak_ptr<TextInput> weak_input = input.shared();
    form.form_subscriptions.push_back(input->subscribe([ref = view_ref(shell, form), weak_input](const InputEvent& event) {
        auto source = weak_input.lock();
        if (source) ref([&](Shell& self, AccountForm& f) { on_form_input_event(f, self, *source, event); });
    }));
    return input;
}

// Returns null for a missing or unknown id. The pointer leads into the shell's snapshot, so use it
// at once and do not store it.
const Account* find_account(const Shell& shell, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const Account& account : shell.snapshot().accounts)
        if (account.id == *id) return &account;
    return nullptr;
}

void focus_input(Shell& shell, const TextInputHandle& input) {
    if (qui::Window* window = shell.main_window()) window->focus(input->focus_handle);
}

void prepare_add_sheet(AccountForm& form, Shell& shell) {
    // While an account is being added the form stays as it is, so reopening the sheet does not
    // wipe the entries of the running attempt.
    if (form.adding_account) return;
    // Colours follow the number of accounts and wrap around the palette of six: with 8 accounts, 8
    // % 6 = 2 picks "#F2994A".
    form.add_color = new_account_palette[shell.snapshot().accounts.size() % new_account_palette.size()];
    form.chosen_provider.reset();
    form.server_settings_shown = false;
    form.add_error.reset();
    form.last_email_text.clear();
    // The sheet starts without a chosen provider, so the focus goes to the provider search and not
    // to a field of the form.
    focus_input(shell, form.provider_search_input);
    for (const TextInputHandle* input :
         {&form.provider_search_input, &form.email_input, &form.password_input, &form.sender_name_input,
          &form.display_name_input, &form.icon_domain_input, &form.username_input, &form.imap_host_input,
          &form.smtp_host_input})
        set_form_input_text(*input, "");
    // The ports start at the usual ones for IMAP and SMTP over TLS, so they need typing only for a
    // server that differs.
    set_form_input_text(form.imap_port_input, "993");
    set_form_input_text(form.smtp_port_input, "465");
}

void prepare_edit_sheet(AccountForm& form, Shell& shell, const Account& account) {
    form.edit_color = account.colorHex;
    form.edit_error.reset();
    form.account_saving = false;
    set_form_input_text(form.edit_display_name_input, account.displayName);
    set_form_input_text(form.edit_sender_name_input, account.senderName);
    set_form_input_text(form.edit_icon_domain_input, account.iconDomain.value_or(""));
    // The password starts blank rather than filled from the account, and in demo mode it cannot be
    // typed in at all.
    set_form_input_text(form.edit_password_input, "");
    form.edit_password_input->set_input_read_only(shell.demo_mode());
    focus_input(shell, form.edit_display_name_input);
}

// Decides whether the builder opens with its details unfolded, so that values already set there
// are not hidden. An accent counts only if it differs from the default, ignoring case and
// surrounding blanks; otherwise the default colour alone would unfold them.
bool details_wanted(const SignatureFields& fields) {
    for (const std::string* text : {&fields.mobile, &fields.address, &fields.logoURL, &fields.note})
        if (!unicode::is_blank(*text)) return true;
    const std::string_view accent = unicode::trim(fields.accentHex);
    return !accent.empty() && !ascii::iequals(accent, default_signature_accent);
}

void prepare_signature_sheet(AccountForm& form, const Account& account) {
    AccountSignature signature = account_signature(account);
    // The suggestions go in only when the signature has no fields filled. Filling gaps one by one
    // would bring back a value the user had left out on purpose.
    if (signature_fields_empty(signature.fields)) {
        signature.fields.fullName = account.senderName;
        signature.fields.email = account.email;
        const std::string site = account_icon_domain(account);
        // A site name containing "google" is not suggested as the account's website.
        if (site.find("google") == std::string::npos) signature.fields.website = site;
    }
    form.signature_error.reset();
    form.signature_return_account.reset();
    form.account_saving = false;
    // Drops the parsed preview, so the one of the signature edited before is not carried over.
    form.signature_preview_document.reset();
    form.signature_details_open = details_wanted(signature.fields);
    form.signature_draft = signature;
    // The texts are read from the local signature and not from the draft in the form, so an input
    // event that changes the draft during the filling cannot alter what is still to be written.
    const SignatureFields& f = signature.fields;
    set_form_input_text(form.signature_text_input, signature.text);
    set_form_input_text(form.signature_html_input, signature.html);
    const std::array<std::pair<const TextInputHandle*, const std::string*>, 10> fields{{
        {&form.signature_full_name_input, &f.fullName}, {&form.signature_role_input, &f.role},
        {&form.signature_company_input, &f.company},    {&form.signature_phone_input, &f.phone},
        {&form.signature_mobile_input, &f.mobile},      {&form.signature_email_input, &f.email},
        {&form.signature_website_input, &f.website},    {&form.signature_address_input, &f.address},
        {&form.signature_logo_input, &f.logoURL},       {&form.signature_note_input, &f.note},
    }};
    for (const auto& [input, text] : fields) set_form_input_text(*input, *text);
}

// Lists the inputs of the shown sheet in Tab order. The conditions have to follow what the sheet
// displays: an input listed while hidden would take the focus unseen, and one left out could not
// be reached from its neighbours. An empty list means there is nothing to move through.
std::vector<TextInputHandle> sheet_inputs(const AccountForm& f, const Shell& shell) {
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    if (!sheet) return {};
    switch (sheet->kind) {
        case SheetKind::Kind::AddAccount: {
            // Before a provider is chosen the form's fields are not offered to Tab.
            if (!f.chosen_provider) return {};
            std::vector<TextInputHandle> list{f.email_input, f.password_input, f.sender_name_input,
                                              f.display_name_input, f.icon_domain_input};
            if (f.server_settings_shown)
                list.insert(list.end(), {f.username_input, f.imap_host_input, f.imap_port_input, f.smtp_host_input,
                                         f.smtp_port_input});
            return list;
        }
        case SheetKind::Kind::EditAccount: {
            std::vector<TextInputHandle> list{f.edit_display_name_input, f.edit_sender_name_input,
                                              f.edit_icon_domain_input};
            // The demo's password is read-only, so it is left out here and reported as skipped by
            // sheet_field_ring.
            if (!shell.demo_mode()) list.push_back(f.edit_password_input);
            return list;
        }
        case SheetKind::Kind::Signature:
            // Only the inputs of the draft's current kind take part, so changing the kind changes
            // the Tab order at once.
            switch (f.signature_draft.kind) {
                case SignatureKind::none: return {};
                case SignatureKind::text: return {f.signature_text_input};
                case SignatureKind::html: return {f.signature_html_input};
                case SignatureKind::builder: {
                    std::vector<TextInputHandle> list{f.signature_full_name_input, f.signature_role_input,
                                                      f.signature_company_input,   f.signature_phone_input,
                                                      f.signature_email_input,     f.signature_website_input};
                    if (f.signature_details_open)
                        list.insert(list.end(), {f.signature_mobile_input, f.signature_address_input,
                                                 f.signature_logo_input, f.signature_note_input});
                    return list;
                }
            }
            return {};
        default: return {};
    }
}

}  // namespace

AccountSignature AccountForm::default_signature_draft() {
    AccountSignature signature;
    signature.fields = default_signature_fields();
    return signature;
}

// Call this once per form: a second call would replace the handles but append to the placeholder
// and subscription lists, leaving the old inputs registered there.
void build_account_form(AccountForm& f, Shell& shell) {
    // The joined text "es. esempio.it" is what the translator is asked for, not its two parts.
    const std::string example_site = std::string("es. ") + "esempio.it";
    f.provider_search_input = new_form_input(f, shell, "Cerca un servizio di posta", false, kSingle);
    f.email_input = new_form_input(f, shell, kExampleAddress, false, kSingle);
    f.password_input = new_form_input(f, shell, "", true, kSingle);
    f.sender_name_input = new_form_input(f, shell, "Mario Rossi – Azienda", false, kSingle);
    f.display_name_input = new_form_input(f, shell, "Aruba · Info", false, kSingle);
    f.icon_domain_input = new_form_input(f, shell, example_site, false, kSingle);
    f.username_input = new_form_input(f, shell, "", false, kSingle);
    f.imap_host_input = new_form_input(f, shell, kExampleImapHost, false, kSingle);
    f.imap_port_input = new_form_input(f, shell, "", false, kSingle);
    f.smtp_host_input = new_form_input(f, shell, kExampleSmtpHost, false, kSingle);
    f.smtp_port_input = new_form_input(f, shell, "", false, kSingle);
    f.edit_display_name_input = new_form_input(f, shell, "", false, kSingle);
    f.edit_sender_name_input = new_form_input(f, shell, "", false, kSingle);
    f.edit_icon_domain_input = new_form_input(f, shell, example_site, false, kSingle);
    f.edit_password_input = new_form_input(f, shell, "", true, kSingle);
    // The braces give rows, font size and line height; four rows make this a multiline input.
    f.signature_text_input = new_form_input(f, shell, "Scrivi qui il testo della firma…", false, {4, 13, 20});
    f.signature_html_input = new_form_input(f, shell, "Incolla qui il codice HTML della firma…", false, {4, 12, 18});
    f.signature_full_name_input = new_form_input(f, shell, "", false, kSingle);
    f.signature_role_input = new_form_input(f, shell, "es. Tecnico", false, kSingle);
    f.signature_company_input = new_form_input(f, shell, "Azienda S.r.l.", false, kSingle);
    f.signature_phone_input = new_form_input(f, shell, "+39 0422 …", false, kSingle);
    f.signature_mobile_input = new_form_input(f, shell, "+39 3…", false, kSingle);
    f.signature_email_input = new_form_input(f, shell, "", false, kSingle);
    f.signature_website_input = new_form_input(f, shell, "esempio.it", false, kSingle);
    f.signature_address_input = new_form_input(f, shell, "Via …, Città", false, kSingle);
    f.signature_logo_input = new_form_input(f, shell, "https://…/logo.png", false, kSingle);
    f.signature_note_input = new_form_input(f, shell, "Informativa privacy…", false, {2, 14, 20});
}

void retranslate_form_placeholders(AccountForm& form) {
    for (const FormPlaceholder& entry : form.form_placeholders) {
        // An empty source stays an empty placeholder and is not sent through the translator.
        entry.input->set_placeholder(entry.source.empty() ? std::string() : tr(entry.source));
        entry.input->notify();
    }
}

void prepare_account_sheet(AccountForm& form, Shell& shell, const SheetKind& kind) {
    if (kind.kind == SheetKind::Kind::AddAccount) {
        prepare_add_sheet(form, shell);
        return;
    }
    // The other two sheets need an existing account. Without one the form is left untouched and
    // still holds the values of the previous opening.
    const Account* account = find_account(shell, kind.id);
    if (!account) return;
    if (kind.kind == SheetKind::Kind::EditAccount) prepare_edit_sheet(form, shell, *account);
    if (kind.kind == SheetKind::Kind::Signature) prepare_signature_sheet(form, *account);
}

void set_form_input_text(const TextInputHandle& input, std::string_view text) { input->set_input_text(std::string(text)); }

void focus_next_form_field(AccountForm& form, Shell& shell, int direction, qui::Window& window) {
    const std::vector<TextInputHandle> inputs = sheet_inputs(form, shell);
    if (inputs.empty()) return;
    const auto n = static_cast<long>(inputs.size());
    // Used when none of the inputs has the focus: going backwards starts at the last one,
    // otherwise at the first.
    long target = direction < 0 ? n - 1 : 0;
    const std::optional<qui::FocusHandle> focused = window.focused();
    for (long i = 0; i < n; ++i) {
        if (focused && inputs[static_cast<std::size_t>(i)]->focus_handle == *focused) {
            // The remainder of a negative number is negative in C++, hence the added n. With 5
            // inputs, going back from index 0 gives (-1 + 5) % 5 = 4, and going on from index 4
            // gives 0.
            target = ((i + direction) % n + n) % n;
            break;
        }
    }
    const TextInputHandle& next = inputs[static_cast<std::size_t>(target)];
    window.focus(next->focus_handle);
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    // The add sheet's body scrolls, so the newly focused field may be out of view.
    if (sheet && sheet->kind == SheetKind::Kind::AddAccount) reveal_add_field(form, shell, *next, window);
}

// Builds the ring anew from the current state, so unfolding the server settings or signature
// details counts at the next Tab.
FieldRing sheet_field_ring(const AccountForm& form, const Shell& shell) {
    FieldRing ring;
    for (const TextInputHandle& input : sheet_inputs(form, shell)) ring.fields.push_back(input->focus_handle);
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    if (shell.demo_mode() && sheet && sheet->kind == SheetKind::Kind::EditAccount)
        ring.skipped.push_back(form.edit_password_input->focus_handle);
    return ring;
}

void tab_in_account_sheet(AccountForm& form, Shell& shell, int direction, qui::Window& window) {
    // The ring gets the first try at leaving the fields; only if it reports that it did not handle
    // the step does the focus move among the inputs.
    if (!tab_past_field_ring(sheet_field_ring(form, shell), direction, window)) focus_next_form_field(form, shell, direction, window);
}

void clear_form_passwords(AccountForm& form) {
    // Both passwords are handled whichever sheet was open; an input without text is not set again.
    for (const TextInputHandle* input : {&form.password_input, &form.edit_password_input})
        if (!(*input)->text().empty()) set_form_input_text(*input, "");
}

}  // namespace quillery
