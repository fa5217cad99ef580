// Saving what the list shows as a new filter, and the label and account
// menus of the filter interface.
#pragma once

#include "mailbox/mailbox_state.h"
#include "shell/shell.h"
#include "models/account.h"
#include "models/label.h"
#include "ui/dropdown.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

// The first non-empty term of a from or to criterion (split at "," and ";").
std::optional<std::string> first_filter_term(std::string_view text);
// The new saved filter for what the list shows; none for a saved filter's own list.
std::optional<SavedFilter> view_as_filter(const Shell& shell, const MailboxState& mailbox, const ListSource& source);
void save_view_as_filter(const MailboxState& mailbox, Shell& shell, const ListSource& source);

std::vector<qui::AnyElement> label_filter_menu(const std::vector<MailLabel>& labels, std::optional<std::string> chosen,
                                               ViewRef<MailboxState> ref, const DropdownStateHandle& dropdown,
                                               qui::Window& window);
std::vector<qui::AnyElement> account_filter_menu(const std::vector<Account>& accounts, const std::set<std::string>& chosen,
                                                 ViewRef<MailboxState> ref, const DropdownStateHandle& dropdown,
                                                 qui::Window& window);

}  // namespace quillery
