// What the list's rows, menus and keys do: selection clicks, the message
// menu, Escape, the actions on several messages and the folder menus.
#pragma once

#include "mailbox/mailbox_state.h"
#include "models/folder.h"
#include "qui/keystroke.h"
#include "ui/dropdown.h"

#include <QPointF>
#include <optional>
#include <string>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

// ---- selection and overlays ----
void click_message_row(MailboxState& mailbox, Shell& shell, const std::string& id, const qui::Modifiers& modifiers,
                       qui::Window& window);
void toggle_message_from_row(MailboxState& mailbox, Shell& shell, const std::string& id, qui::Window& window);
void clear_message_selection(MailboxState& mailbox, Shell& shell);
void open_message_menu(MailboxState& mailbox, Shell& shell, const std::string& id, QPointF position,
                       qui::Window& window);
void close_message_menu(MailboxState& mailbox, Shell& shell);
// Escape in the list: the menu, else the editor, else a multi-selection; false when nothing closed.
bool close_mailbox_overlay(MailboxState& mailbox, Shell& shell);

// ---- actions on several messages ----
struct MessageAction {
    enum class Kind : std::uint8_t { SetSeen = 0, SetFlagged = 1, Archive = 2, Trash = 3, MoveToRole = 4 };
    Kind kind = Kind::SetSeen;
    bool value = false;
    FolderRole role = FolderRole::inbox;
};

void run_message_action(Shell& shell, const MessageAction& action, const std::vector<std::string>& ids);
// Nothing while no message list is on screen; else the selection's ids.
std::vector<std::string> selected_message_ids(const Shell& shell, const MailboxState& mailbox);
// Messages of one account only: its inbox, archive, junk and trash folders that not all of them lie in.
std::vector<Folder> move_targets(const Shell& shell, const std::vector<MailMessage>& messages);

std::string folder_role_label(std::optional<FolderRole> role);
const char* folder_role_icon(std::optional<FolderRole> role);
std::vector<qui::AnyElement> bulk_move_menu(Shell& shell, const std::vector<std::string>& ids,
                                            const std::vector<Folder>& targets, const DropdownStateHandle& dropdown,
                                            qui::Window& window);
std::vector<qui::AnyElement> folder_role_menu(Shell& shell, MailboxState& mailbox, std::optional<FolderRole> current,
                                              const DropdownStateHandle& dropdown, qui::Window& window);

}  // namespace quillery
