// The signature sheet's behaviour: the kind switch, the builder's details,
// conversion to HTML, paste, import of an HTML file, and the demo start on a
// chosen kind. The signature the form stands for is accounts/account_signature.h.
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

class Shell;

inline constexpr std::size_t kSignatureFileLimit = 1'048'576;

void set_signature_kind(AccountForm& form, Shell& shell, SignatureKind kind);
void set_sheet_in_replies(AccountForm& form, Shell& shell, bool on);
void toggle_signature_details(AccountForm& form, Shell& shell);
void convert_builder_to_html(AccountForm& form, Shell& shell);
void paste_signature_html(AccountForm& form, Shell& shell, qui::Window& window);
void import_signature_file(AccountForm& form, Shell& shell);
// The file's bytes or the reason it was refused, in the texts the sheet shows.
Result<std::string> read_signature_file(const std::filesystem::path& path);
void apply_imported_signature(AccountForm& form, Shell& shell, Result<std::string> result,
                              const std::string& account_id, const std::string& html_at_click);
void apply_demo_signature_view(AccountForm& form, Shell& shell, std::string_view word);

}  // namespace quillery
