// The inbox watchers as the main window runs them: MailApp's store,
// transport and executor, its folder list, and new mail reloaded, then
// announced.
#pragma once

#include "watchers/inbox_watchers.h"

#include <string>

namespace quillery {

class MailApp;

InboxWatchServices inbox_watch_services(MailApp& app);

// Start-up: rebuilds the tray menu, then starts watching (not in demo mode).
void start_access_watch(MailApp& app);
// After every load: the watchers follow the account list.
void start_inbox_watchers(MailApp& app);
void sync_inbox_now(MailApp& app, std::string account_id);

}  // namespace quillery
