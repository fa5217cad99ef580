// The Accounts and Signatures pages of the settings window: page builders
// that the window places under its page header, and the account menu.
#pragma once

#include "qui/element.h"
#include "ui/dropdown.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace quillery {

class Shell;

// The rows of an account's "Gestisci" menu.
std::vector<qui::AnyElement> account_menu_rows(Shell& shell, const std::string& account_id,
                                               const QString& signature_label, const DropdownStateHandle& dropdown,
                                               qui::Window& window);

// The Accounts page body; the header carries render_add_account_button.
qui::AnyElement render_accounts_settings(Shell& shell, qui::Window& window);

}  // namespace quillery
