// The signature sheet's behaviour: the signature the form stands for, the
// kind switch, the builder's details, conversion to HTML, paste, import of
// an HTML file, and the demo start on a chosen kind.
#pragma once

#include "accounts/account_form.h"
#include "core/error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;

inline constexpr std::size_t kSignatureFileLimit = 1'048'576;

// The draft's kind, switch and accent with the inputs' whole texts, unchecked.
AccountSignature signature_from_form(const AccountForm& form);

void set_signature_kind(MailApp& app, SignatureKind kind);
void set_sheet_in_replies(MailApp& app, bool on);
void toggle_signature_details(MailApp& app);
void convert_builder_to_html(MailApp& app);
void paste_signature_html(MailApp& app, qui::Window& window);
void import_signature_file(MailApp& app);
// The file's bytes or the reason it was refused, in the texts the sheet shows.
Result<std::string> read_signature_file(const std::filesystem::path& path);
void apply_imported_signature(MailApp& app, Result<std::string> result, const std::string& account_id,
                              const std::string& html_at_click);
void apply_demo_signature_view(MailApp& app, std::string_view word);

// The slot's document when it was parsed from exactly this HTML, else a new parse stored in it.
SharedMailDocument cached_signature_document(SignatureDocumentSlot& slot, const std::string& html);

}  // namespace quillery
