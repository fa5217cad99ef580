/*
 * Turns the signature inputs into one AccountSignature for saving, and keeps the last parsed
 * signature HTML so that an unchanged text is not parsed again.
 */
#include "accounts/account_signature.h"

#include "i18n/translator.h"
#include "mail_html/parse_mail_html.h"

namespace quillery {

AccountSignature signature_from_form(const AccountForm& f) {
    // Starting from the draft keeps the values that have no text input here, such as the accent
    // picked from a swatch.
    AccountSignature signature = f.signature_draft;
    signature.text = f.signature_text_input->text();
    signature.html = f.signature_html_input->text();
    SignatureFields& fields = signature.fields;
    fields.fullName = f.signature_full_name_input->text();
    fields.role = f.signature_role_input->text();
    fields.company = f.signature_company_input->text();
    fields.phone = f.signature_phone_input->text();
    fields.mobile = f.signature_mobile_input->text();
    fields.email = f.signature_email_input->text();
    fields.website = f.signature_website_input->text();
    fields.address = f.signature_address_input->text();
    fields.logoURL = f.signature_logo_input->text();
    fields.note = f.signature_note_input->text();
    return signature;
}

SharedMailDocument cached_signature_document(SignatureDocumentSlot& slot, const std::string& html) {
    // The slot holds a single entry, so going back to an earlier text parses it again.
    if (slot && slot->first == html) return slot->second;
    slot.emplace(html, parse_mail_html(html, {}, tr(kSafeLimitsText)));
    return slot->second;
}

}  // namespace quillery
