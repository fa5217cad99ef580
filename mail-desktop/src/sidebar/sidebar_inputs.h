// What the sidebar takes of the main window's own state beside the shell.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>

namespace quillery {

struct SidebarInputs {
    // The accounts whose folders show under them; the chevron changes it.
    std::unordered_set<std::string>& expanded_accounts;
    // The demo's pictures show the inbox row's sync control as if hovered.
    bool demo_hover = false;
    // "Nuova etichetta": the label sheet, which the labels view prepares.
    std::function<void()> open_new_label;
};

}  // namespace quillery
