#include "accounts/account_form.h"

#include "accounts/account_saving.h"
#include "accounts/account_sheets.h"
#include "app/mail_app.h"
#include "core/ascii.h"
#include "core/secret_string.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "models/account.h"
#include "qui/window.h"

#include <algorithm>

namespace quillery {

namespace {

struct InputStyle {
    unsigned rows = 1;
    float font_size = 14;
    float line_height = 20;
};

constexpr InputStyle kSingle{};

TextInputHandle new_form_input(MailApp& app, const std::string& placeholder, bool masked, InputStyle style) {
    AccountForm& form = app.account_form;
    TextInputOptions options;
    options.placeholder = placeholder.empty() ? std::string() : tr(placeholder);
    options.masked = masked;
    options.multiline = style.rows > 1;
    options.rows = std::max(1u, style.rows);
    options.font_size = style.font_size;
    options.line_height = style.line_height;
    TextInputHandle input = qui::make_entity<TextInput>(options);
    form.form_placeholders.push_back({input, placeholder});
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    std::weak_ptr<TextInput> weak_input = input.shared();
    form.form_subscriptions.push_back(input->subscribe([weak, weak_input](const InputEvent& event) {
        auto self = weak.lock();
        auto source = weak_input.lock();
        if (self && source) on_form_input_event(*self, *source, event);
    }));
    return input;
}

const Account* find_account(const MailApp& app, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const Account& account : app.accounts)
        if (account.id == *id) return &account;
    return nullptr;
}

void focus_input(MailApp& app, const TextInputHandle& input) {
    if (app.window) app.window->focus(input->focus_handle);
}

void prepare_add_sheet(MailApp& app) {
    AccountForm& form = app.account_form;
    if (form.adding_account) return;
    form.add_color = new_account_palette[app.accounts.size() % new_account_palette.size()];
    form.chosen_provider.reset();
    form.server_settings_shown = false;
    form.add_error.reset();
    form.last_email_text.clear();
    focus_input(app, form.provider_search_input);
    for (const TextInputHandle* input :
         {&form.provider_search_input, &form.email_input, &form.password_input, &form.sender_name_input,
          &form.display_name_input, &form.icon_domain_input, &form.username_input, &form.imap_host_input,
          &form.smtp_host_input})
        set_form_input_text(*input, "");
    set_form_input_text(form.imap_port_input, "993");
    set_form_input_text(form.smtp_port_input, "465");
}

void prepare_edit_sheet(MailApp& app, const Account& account) {
    AccountForm& form = app.account_form;
    form.edit_color = account.colorHex;
    form.edit_error.reset();
    form.account_saving = false;
    set_form_input_text(form.edit_display_name_input, account.displayName);
    set_form_input_text(form.edit_sender_name_input, account.senderName);
    set_form_input_text(form.edit_icon_domain_input, account.iconDomain.value_or(""));
    set_form_input_text(form.edit_password_input, "");
    form.edit_password_input->set_input_read_only(app.is_demo);
    focus_input(app, form.edit_display_name_input);
}

bool details_wanted(const SignatureFields& fields) {
    for (const std::string* text : {&fields.mobile, &fields.address, &fields.logoURL, &fields.note})
        if (!unicode::is_blank(*text)) return true;
    const std::string_view accent = unicode::trim(fields.accentHex);
    return !accent.empty() && !ascii::iequals(accent, default_signature_accent);
}

void prepare_signature_sheet(MailApp& app, const Account& account) {
    AccountForm& form = app.account_form;
    AccountSignature signature = account_signature(account);
    if (signature_fields_empty(signature.fields)) {
        signature.fields.fullName = account.senderName;
        signature.fields.email = account.email;
        const std::string site = account_icon_domain(account);
        if (site.find("google") == std::string::npos) signature.fields.website = site;
    }
    form.signature_error.reset();
    form.signature_return_account.reset();
    form.account_saving = false;
    form.signature_preview_document.reset();
    form.signature_details_open = details_wanted(signature.fields);
    form.signature_draft = signature;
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

std::vector<TextInputHandle> sheet_inputs(const MailApp& app) {
    const AccountForm& f = app.account_form;
    if (!app.sheet) return {};
    switch (app.sheet->kind) {
        case SheetKind::Kind::AddAccount: {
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
            if (!app.is_demo) list.push_back(f.edit_password_input);
            return list;
        }
        case SheetKind::Kind::Signature:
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

void build_account_form(MailApp& app) {
    AccountForm& f = app.account_form;
    const std::string example_site = std::string("es. ") + "esempio.it";
    f.provider_search_input = new_form_input(app, "Cerca un servizio di posta", false, kSingle);
    f.email_input = new_form_input(app, kExampleAddress, false, kSingle);
    f.password_input = new_form_input(app, "", true, kSingle);
    f.sender_name_input = new_form_input(app, "Mario Rossi – Azienda", false, kSingle);
    f.display_name_input = new_form_input(app, "Aruba · Info", false, kSingle);
    f.icon_domain_input = new_form_input(app, example_site, false, kSingle);
    f.username_input = new_form_input(app, "", false, kSingle);
    f.imap_host_input = new_form_input(app, kExampleImapHost, false, kSingle);
    f.imap_port_input = new_form_input(app, "", false, kSingle);
    f.smtp_host_input = new_form_input(app, kExampleSmtpHost, false, kSingle);
    f.smtp_port_input = new_form_input(app, "", false, kSingle);
    f.edit_display_name_input = new_form_input(app, "", false, kSingle);
    f.edit_sender_name_input = new_form_input(app, "", false, kSingle);
    f.edit_icon_domain_input = new_form_input(app, example_site, false, kSingle);
    f.edit_password_input = new_form_input(app, "", true, kSingle);
    f.signature_text_input = new_form_input(app, "Scrivi qui il testo della firma…", false, {4, 13, 20});
    f.signature_html_input = new_form_input(app, "Incolla qui il codice HTML della firma…", false, {4, 12, 18});
    f.signature_full_name_input = new_form_input(app, "", false, kSingle);
    f.signature_role_input = new_form_input(app, "es. Tecnico", false, kSingle);
    f.signature_company_input = new_form_input(app, "Azienda S.r.l.", false, kSingle);
    f.signature_phone_input = new_form_input(app, "+39 0422 …", false, kSingle);
    f.signature_mobile_input = new_form_input(app, "+39 3…", false, kSingle);
    f.signature_email_input = new_form_input(app, "", false, kSingle);
    f.signature_website_input = new_form_input(app, "esempio.it", false, kSingle);
    f.signature_address_input = new_form_input(app, "Via …, Città", false, kSingle);
    f.signature_logo_input = new_form_input(app, "https://…/logo.png", false, kSingle);
    f.signature_note_input = new_form_input(app, "Informativa privacy…", false, {2, 14, 20});
}

void retranslate_form_placeholders(AccountForm& form) {
    for (const FormPlaceholder& entry : form.form_placeholders) {
        entry.input->set_placeholder(entry.source.empty() ? std::string() : tr(entry.source));
        entry.input->notify();
    }
}

void prepare_account_sheet(MailApp& app, const SheetKind& kind) {
    if (kind.kind == SheetKind::Kind::AddAccount) {
        prepare_add_sheet(app);
        return;
    }
    const Account* account = find_account(app, kind.id);
    if (!account) return;
    if (kind.kind == SheetKind::Kind::EditAccount) prepare_edit_sheet(app, *account);
    if (kind.kind == SheetKind::Kind::Signature) prepare_signature_sheet(app, *account);
}

void set_form_input_text(const TextInputHandle& input, std::string_view text) { input->set_input_text(std::string(text)); }

void focus_next_form_field(MailApp& app, int direction, qui::Window& window) {
    const std::vector<TextInputHandle> inputs = sheet_inputs(app);
    if (inputs.empty()) return;
    const auto n = static_cast<long>(inputs.size());
    long target = direction < 0 ? n - 1 : 0;
    const std::optional<qui::FocusHandle> focused = window.focused();
    for (long i = 0; i < n; ++i) {
        if (focused && inputs[static_cast<std::size_t>(i)]->focus_handle == *focused) {
            target = ((i + direction) % n + n) % n;
            break;
        }
    }
    const TextInputHandle& next = inputs[static_cast<std::size_t>(target)];
    window.focus(next->focus_handle);
    if (app.sheet && app.sheet->kind == SheetKind::Kind::AddAccount) reveal_add_field(app, *next, window);
}

void clear_form_passwords(AccountForm& form) {
    for (const TextInputHandle* input : {&form.password_input, &form.edit_password_input})
        if (!(*input)->text().empty()) set_form_input_text(*input, "");
}

}  // namespace quillery
