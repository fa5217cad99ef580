// The program's keyboard map and its six application menus.
#pragma once

#include "qui/menu_bar.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qui {
class Keymap;
}

namespace quillery {

struct KeyBindingRow {
    std::string_view keystroke;  // written with "mod" for the command modifier
    std::string_view action;
    std::string_view context;    // empty: global
};

// The 34 rows of the program's own shortcuts, in order.
const std::vector<KeyBindingRow>& app_key_table();

// "mod" replaced by "ctrl".
std::string bound_keystroke(std::string_view keystroke);

// Binds the rows whose action is registered; returns the names of those it
// refused (each also reported on standard error), so none binds silently.
std::vector<std::string> bind_key_rows(qui::Keymap& keymap, const std::vector<KeyBindingRow>& rows);

// Binds the table into the keymap in one go.
void bind_app_keys(qui::Keymap& keymap);

// The menu items' actions that are not registered (none in a sound build).
std::vector<std::string> unknown_menu_actions(const std::vector<qui::Menu>& menus);

// Whether a check for updates can run (a feed is configured); unset: always.
using UpdateCheckAvailable = std::function<bool()>;

// The six menus in the current language; the macOS-only items are marked so.
// "Salva bozza" is offered only in a window with a composer to save, and
// "Controlla aggiornamenti…" only when a check can run.
std::vector<qui::Menu> app_menus(UpdateCheckAvailable can_check = {});

// Empties the keymap, binds the text-input keys, the selectable text's two
// keys and the program's table, and hands the translated menus to the window layer.
void install_app_menus(qui::Keymap& keymap, UpdateCheckAvailable can_check = {});

}  // namespace quillery
