// The access banner's window as the main window opens it: the recent items
// and the tray menu follow, one banner at a time.
#pragma once

#include "access_banner/access_item.h"

#include <string>

namespace quillery {

class MailApp;

// Records the item, rebuilds the tray menu, replaces the banner on screen by
// one for this item and arms its close after 180 s. Failures are dropped.
void open_access_window(MailApp& app, const AccessItem& item);

// Opens an https sign-in link with the system's handler; any other link is dropped.
void open_access_link_text(MailApp& app, const std::string& link);

}  // namespace quillery
