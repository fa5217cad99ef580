/*
 * Carries out the clicks, menu choices and Escape key of the message list. The selection and
 * overlay functions change the mailbox state and ask the shell to redraw, while actions on several
 * messages go to the shell as lists of ids. The menu builders return items whose handlers run
 * after the builder has returned, so these capture ids and roles by value and reach their targets
 * through a weak pointer or a view reference.
 */
#include "mailbox/mailbox_commands.h"

#include "engine/server_action_removal.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mailbox/filter_criteria.h"
#include "qui/window.h"
#include "shell/shell.h"

#include <algorithm>
#include <set>

namespace quillery {

namespace {

void focus_list(MailboxState& mailbox, qui::Window& window) { window.focus(mailbox.list_focus); }

qui::AnyElement menu_item(DropdownItem item, qui::Window& window) { return item.render(window); }

}  // namespace

void click_message_row(MailboxState& mailbox, Shell& shell, const std::string& id, const qui::Modifiers& modifiers,
                       qui::Window& window) {
    MailboxState& state = mailbox;
    focus_list(mailbox, window);
    // Shift is tested first, so it wins when Control is held too. The range follows the model's
    // ids, which hold messages only, so drafts between them are not selected.
    if (modifiers.shift) extend_selection_to(state.selection, id, state.list_model->ids);
    else if (modifiers.control || modifiers.platform) toggle_selected(state.selection, id);
    else select_only(state.selection, id);
    state.message_menu.reset();
    shell.redraw();
}

// Toggles whatever modifiers are held, so several messages can be picked without the keyboard.
void toggle_message_from_row(MailboxState& mailbox, Shell& shell, const std::string& id, qui::Window& window) {
    focus_list(mailbox, window);
    toggle_selected(mailbox.selection, id);
    shell.redraw();
}

void clear_message_selection(MailboxState& mailbox, Shell& shell) {
    clear_selection(mailbox.selection);
    shell.redraw();
}

void open_message_menu(MailboxState& mailbox, Shell& shell, const std::string& id, QPointF position,
                       qui::Window& window) {
    // The menu keeps its own message id and leaves the selection as it is.
    mailbox.message_menu = MessageMenu{id, position};
    // Keeps handlers further out from acting on the same event.
    window.stop_propagation();
    shell.redraw();
}

void close_message_menu(MailboxState& mailbox, Shell& shell) {
    mailbox.message_menu.reset();
    shell.redraw();
}

bool close_mailbox_overlay(MailboxState& mailbox, Shell& shell) {
    MailboxState& state = mailbox;
    // One layer closes per call. With the menu open, the editor closed and three messages
    // selected, the first Escape closes the menu, the second clears the selection and the third
    // returns false, leaving the key to the caller.
    if (state.message_menu) {
        state.message_menu.reset();
    } else if (state.filter_editor_open) {
        state.filter_editor_open = false;
    } else if (state.selection.selected_ids.size() >= 2) {
        // Reached from two selected messages up; a single one stays selected.
        clear_selection(state.selection);
    } else {
        return false;
    }
    shell.redraw();
    return true;
}

void run_message_action(Shell& shell, const MessageAction& action, const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    // The flag kinds read action.value and MoveToRole reads action.role; Archive and Trash use
    // neither.
    switch (action.kind) {
        case MessageAction::Kind::SetSeen: shell.set_message_flag(ids, FlagColumn::seen, action.value); break;
        case MessageAction::Kind::SetFlagged: shell.set_message_flag(ids, FlagColumn::flagged, action.value); break;
        case MessageAction::Kind::Archive: shell.move_messages(ids, FolderRole::archive); break;
        case MessageAction::Kind::Trash: shell.move_to_trash(ids); break;
        case MessageAction::Kind::MoveToRole: shell.move_messages(ids, action.role); break;
    }
    shell.redraw();
}

std::vector<std::string> selected_message_ids(const Shell& shell, const MailboxState& mailbox) {
    // A running search counts as a message list in any section. Elsewhere the result is empty, so
    // an action cannot reach a selection that is not on screen.
    if (!shell.shown_section().is_mail_list() && shell.search_text().empty()) return {};
    return selected_message_ids(mailbox);
}

std::vector<Folder> move_targets(const Shell& shell, const std::vector<MailMessage>& messages) {
    std::set<std::string> accounts;
    for (const MailMessage& message : messages) accounts.insert(message.accountId);
    // Folders belong to one account, so messages from several share no target. This also returns
    // for an empty list, for which the all_of below would be true.
    if (accounts.size() != 1) return {};
    std::vector<Folder> out;
    std::set<FolderRole> seen;
    for (const Folder& folder : shell.account_folders(*accounts.begin())) {
        if (folder.role == FolderRole::sent || folder.role == FolderRole::drafts || folder.role == FolderRole::other) continue;
        // Keeps the first folder of each role: bulk_move_menu moves by role, so a second one would
        // offer the same move again.
        if (!seen.insert(folder.role).second) continue;
        // With two messages in the inbox and one in the archive, both folders are offered; with
        // all three in the inbox, the inbox is left out.
        const bool holds_all = std::all_of(messages.begin(), messages.end(),
                                           [&](const MailMessage& m) { return m.folderId == folder.id; });
        if (!holds_all) out.push_back(folder);
    }
    return out;
}

// No role stands for all mail. The menus here pass the text through tr, so it must stay a text the
// translator knows.
std::string folder_role_label(std::optional<FolderRole> role) {
    return role ? role_display_name(*role) : "Tutta la posta";
}

const char* folder_role_icon(std::optional<FolderRole> role) {
    if (!role) return "tray.2";
    switch (*role) {
        case FolderRole::inbox: return "tray";
        case FolderRole::sent: return "paperplane";
        case FolderRole::drafts: return "doc";
        case FolderRole::archive: return "archivebox";
        case FolderRole::trash: return "trash";
        case FolderRole::junk: return "xmark.bin";
        case FolderRole::other: return "folder";
    }
    // Reached only by a value outside the cases above.
    return "folder";
}

std::vector<qui::AnyElement> bulk_move_menu(Shell& shell, const std::vector<std::string>& ids,
                                            const std::vector<Folder>& targets, const DropdownStateHandle& dropdown,
                                            qui::Window& window) {
    std::vector<qui::AnyElement> items;
    // A weak pointer keeps an open menu from holding the shell alive; a click after the shell is
    // gone does nothing.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    for (const Folder& folder : targets) {
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = "bulk-move-" + folder.id;
        item.label = q(folder.role == FolderRole::other ? tr(folder.name) : tr(folder_role_label(folder.role)));
        item.icon = folder_role_icon(folder.role);
        // Acts on the ids given when the menu was built, not on the selection at the time of the
        // click.
        item.on_click = [weak, ids, role = folder.role](const qui::ClickEvent&, qui::Window&) {
            auto self = weak.lock();
            if (!self || ids.empty()) return;
            self->move_messages(ids, role);
            self->redraw();
        };
        items.push_back(menu_item(std::move(item), window));
    }
    return items;
}

std::vector<qui::AnyElement> folder_role_menu(Shell& shell, MailboxState& mailbox, std::optional<FolderRole> current,
                                              const DropdownStateHandle& dropdown, qui::Window& window) {
    static const std::array<std::pair<std::optional<FolderRole>, const char*>, 5> kOptions{{
        {std::nullopt, "filter-folder-None"},
        {FolderRole::inbox, "filter-folder-Some(Inbox)"},
        {FolderRole::sent, "filter-folder-Some(Sent)"},
        {FolderRole::archive, "filter-folder-Some(Archive)"},
        {FolderRole::drafts, "filter-folder-Some(Drafts)"},
    }};
    std::vector<qui::AnyElement> items;
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    for (const auto& [role, id] : kOptions) {
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = id;
        item.label = q(tr(folder_role_label(role)));
        item.icon = folder_role_icon(role);
        // Two empty optionals compare equal, so the all-mail entry is marked when no folder is
        // set. A current role missing from the options, such as trash, marks none.
        item.selected = role == current;
        item.on_click = [ref, role](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { set_filter_folder(m, s, role); });
        };
        items.push_back(menu_item(std::move(item), window));
    }
    return items;
}

}  // namespace quillery
