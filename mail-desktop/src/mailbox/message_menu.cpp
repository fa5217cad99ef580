#include "mailbox/message_menu.h"

#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mailbox/listed_label_menu.h"
#include "mailbox/mailbox_commands.h"
#include "qui/overlay.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "ui/menu.h"

namespace quillery {

namespace {

qui::AnyElement message_menu_item(Shell& shell, MailboxState& mailbox, const std::vector<std::string>& ids,
                                  std::string id, const std::string& label, MessageAction action, qui::Window& window,
                                  std::optional<std::string> icon_name = std::nullopt, bool danger = false) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    DropdownItem item;
    item.id = std::move(id);
    item.label = q(label);
    item.icon = std::move(icon_name);
    item.destructive = danger;
    item.on_click = [ref, ids, action](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) {
            m.message_menu.reset();
            run_message_action(s, action, ids);
            s.redraw();
        });
    };
    return item.render(window);
}

}  // namespace

std::vector<MailMessage> message_menu_targets(const MailboxState& mailbox) {
    const MailboxState& state = mailbox;
    if (!state.message_menu) return {};
    const std::string& id = state.message_menu->message_id;
    const auto& selected = state.selection.selected_ids;
    std::vector<MailMessage> out;
    const bool whole_selection = selected.size() >= 2 && selected.contains(id);
    for (const MailMessage& message : state.list_model->messages)
        if (whole_selection ? selected.contains(message.id) : message.id == id) out.push_back(message);
    if (!whole_selection && out.size() > 1) out.resize(1);
    return out;
}

qui::AnyElement render_message_menu(Shell& shell, MailboxState& mailbox, LabelEditor& label_editor,
                                    qui::Window& window) {
    const std::vector<MailMessage> targets = message_menu_targets(mailbox);
    if (targets.empty()) {
        mailbox.message_menu.reset();
        return nullptr;
    }
    std::vector<std::string> ids;
    bool any_unread = false, any_unflagged = false;
    for (const MailMessage& m : targets) {
        ids.push_back(m.id);
        any_unread |= !m.isSeen;
        any_unflagged |= !m.isFlagged;
    }
    qui::Div panel = dropdown_panel(240).id("message-menu");
    if (targets.size() >= 2)
        std::move(panel)
            .child(menu_section_label(q(tr_args("%lld messaggi selezionati", {static_cast<std::int64_t>(targets.size())}))))
            .child(menu_separator());
    std::move(panel)
        .child(message_menu_item(shell, mailbox, ids, "ctx-seen", tr(any_unread ? "Segna come letto" : "Segna come non letto"),
                                 {MessageAction::Kind::SetSeen, any_unread}, window))
        .child(message_menu_item(shell, mailbox, ids, "ctx-flag", tr(any_unflagged ? "Contrassegna" : "Rimuovi contrassegno"),
                                 {MessageAction::Kind::SetFlagged, any_unflagged}, window))
        .child(menu_separator())
        .child(menu_section_label(q(tr("Etichette"))))
        .children(
            label_menu_for(shell, mailbox, label_editor, window, shell.snapshot().labels, *mailbox.list_model, targets))
        .child(menu_separator())
        .child(message_menu_item(shell, mailbox, ids, "ctx-archive", tr("Archivia"), {MessageAction::Kind::Archive}, window));
    const std::vector<Folder> folders = move_targets(shell, targets);
    if (!folders.empty()) {
        std::move(panel).child(menu_section_label(q(tr("Sposta in"))));
        for (const Folder& folder : folders) {
            MessageAction action{MessageAction::Kind::MoveToRole};
            action.role = folder.role;
            const std::string label = folder.role == FolderRole::other ? tr(folder.name) : tr(folder_role_label(folder.role));
            std::move(panel).child(
                message_menu_item(shell, mailbox, ids, "ctx-move-" + folder.id, label, action, window, folder_role_icon(folder.role)));
        }
        std::move(panel).child(menu_separator());
    }
    std::move(panel).child(message_menu_item(shell, mailbox, ids, "ctx-trash", tr("Sposta nel Cestino"),
                                             {MessageAction::Kind::Trash}, window, std::nullopt, true));
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const auto close = [ref](qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { close_message_menu(m, s); });
    };
    std::move(panel).layer({.dismiss = close}).on_mouse_down_out([close](const qui::MouseDownEvent&, qui::Window& w) { close(w); });
    return qui::into_element(qui::deferred(qui::anchored()
                                               .position(mailbox.message_menu->position)
                                               .snap_to_window_with_margin(8)
                                               .child(std::move(panel)))
                                 .with_priority(2));
}

}  // namespace quillery
