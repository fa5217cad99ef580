// The tray menu of the program: rebuilt from the recent access items and the
// everyday commands, its chosen entries carried out on MailApp.
#pragma once

#include "platform/tray_menu.h"

#include <memory>

namespace quillery {

class MailApp;

// Rebuilds the menu when there is a tray and `menuBarIcon` is on.
void rebuild_tray_menu(MailApp& app);

// Carries out a chosen entry, with the recent items it was built from.
void run_tray_command(MailApp& app, const TrayItem& entry);

// Brings the main window to the front (and the program before other programs).
void show_main_window();

// The program's tray: the status notifier on the session bus, carrying out
// chosen entries on MailApp while it lives.
std::shared_ptr<TrayPresenter> open_desktop_tray(const std::shared_ptr<MailApp>& app);

}  // namespace quillery
