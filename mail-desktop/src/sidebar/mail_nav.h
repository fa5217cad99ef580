// The sidebar's body while the settings are closed: the compose button over
// a scrolling list of views, mail scopes, filters, labels, accounts with their
// folders, and tools.
#pragma once

#include "qui/div.h"

#include <QString>
#include <memory>
#include <string>

namespace quillery {

class MailApp;

qui::AnyElement render_mail_nav(const std::shared_ptr<MailApp>& app, qui::Window& window);

// A section caption: 13 px, muted, padded 12 px above and at the sides.
qui::AnyElement nav_section_caption(const QString& text);

// Shows or hides an account's folders.
void toggle_account_folders(MailApp& app, const std::string& account_id);

}  // namespace quillery
