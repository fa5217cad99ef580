// The sidebar's body while the settings are closed: the compose button over
// a scrolling list of views, mail scopes, filters, labels, accounts with their
// folders, and tools.
#pragma once

#include "qui/div.h"
#include "sidebar/sidebar_inputs.h"

#include <QString>
#include <memory>
#include <string>
#include <unordered_set>

namespace quillery {

class Shell;

qui::AnyElement render_mail_nav(Shell& shell, const SidebarInputs& inputs, qui::Window& window);

// A section caption: 13 px, muted, padded 12 px above and at the sides.
qui::AnyElement nav_section_caption(const QString& text);

// Shows or hides an account's folders.
void toggle_account_folders(std::unordered_set<std::string>& expanded_accounts, Shell& shell,
                            const std::string& account_id);

}  // namespace quillery
