// The signature the account form stands for, and its parsed preview.
#pragma once

#include "accounts/account_form.h"
#include "mail_html/mail_document.h"
#include "models/account.h"

#include <string>

namespace quillery {

// The draft's kind, switch and accent with the inputs' whole texts, unchecked.
AccountSignature signature_from_form(const AccountForm& form);

// The slot's document when it was parsed from exactly this HTML, else a new parse stored in it.
SharedMailDocument cached_signature_document(SignatureDocumentSlot& slot, const std::string& html);

}  // namespace quillery
