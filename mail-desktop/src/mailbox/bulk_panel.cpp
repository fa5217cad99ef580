/*
 * Builds the pane for acting on several selected messages at once. Each render copies the selected
 * messages out of the list model and derives the preview cards, title, subtitle and button set
 * from that one copy. The button and menu callbacks hold their own copies of the ids or messages,
 * so they act on what was selected when the panel was drawn. They reach the shell and mailbox
 * again through a ViewRef. Nothing here changes a message directly: the work goes to
 * run_message_action, the menu builders and clear_message_selection.
 */
#include "mailbox/bulk_panel.h"

#include "ui/accessible.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "labels/label_editor_state.h"
#include "mailbox/listed_label_menu.h"
#include "mailbox/mailbox_commands.h"
#include "mailbox/message_rows.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/button.h"
#include "ui/page_blocks.h"

#include <set>

namespace quillery {

namespace {

// A display name counts only when it holds more than blanks, and it is trimmed before use: "
// Ufficio  " gives "Ufficio", while a name of spaces alone falls back to the address.
std::string sender_text(const MailMessage& message) {
    const MailAddress sender = message_sender(message);
    if (sender.name && !unicode::is_blank(*sender.name)) return std::string(unicode::trim(*sender.name));
    return sender.address;
}

// Walks the list and not the selection, so the result follows list order, and a selected id that
// is not listed is left out. Titles, counts and actions therefore cover only listed messages. The
// messages are copied, which lets callbacks keep them after the model changes.
std::vector<MailMessage> selected_messages(const MailboxState& mailbox) {
    std::vector<MailMessage> out;
    for (const MailMessage& message : mailbox.list_model->messages)
        if (mailbox.selection.selected_ids.contains(message.id)) out.push_back(message);
    return out;
}

qui::AnyElement preview_stack(const std::vector<MailMessage>& selected) {
    const Theme& theme = current_theme();
    const std::size_t k = std::min<std::size_t>(selected.size(), 3);
    // The front card is 64 high and each card behind it shows a 10 px strip above it: one message
    // gives 64, two give 74, three or more give 84. The zero case is separate because subtracting
    // 1 from an unsigned 0 would wrap to a huge height.
    const double height = k == 0 ? 64 : 64 + 10 * static_cast<double>(k - 1);
    qui::Div stack = qui::div().relative().flex_shrink_0().w(340).h(height);
    // Counts down so that the rearmost card is added first and the front one last, on top. With
    // three cards, index 2 gets top 0 and side insets of 28, index 1 top 10 and 14, index 0 top 20
    // and 0. The decrement sits in the condition because an unsigned index cannot go below zero to
    // end the loop.
    for (std::size_t i = k; i-- > 0;) {
        qui::Div c = card(12, 16)
                         .absolute()
                         .h(64)
                         .top(static_cast<double>(k - 1 - i) * 10)
                         .left(static_cast<double>(i) * 14)
                         .right(static_cast<double>(i) * 14);
        // The cards behind carry only a background, since little more than their top edge shows.
        if (i > 0) {
            std::move(c).bg(theme.dark ? theme.surface_subtle : theme.surface_hover);
        } else {
            // Only index 0 gets here, and the loop does not run for an empty selection, so
            // selected[0] exists.
            const std::string sender = sender_text(selected[0]);
            std::move(c).flex().flex_row().items_center().gap(10)
                .child(initials_avatar(sender, std::nullopt, 32))
                .child(qui::div()
                           .flex()
                           .flex_col()
                           .flex_1()
                           .min_w(0)
                           .gap(1)
                           .child(qui::text(q(sender)).truncate().font_weight(480).text_color(theme.text))
                           .child(qui::text(subject_text(selected[0].subject)).truncate().text_size(13).text_color(theme.text_secondary)));
        }
        std::move(stack).child(std::move(c));
    }
    return qui::into_element(std::move(stack));
}

// The click handler captures the action and the ids by value, because the arguments are gone by
// the time the user clicks. The label serves both as the visible text and as the accessible name.
qui::AnyElement action_button(Shell& shell, MailboxState& mailbox, const char* id, const std::string& label,
                              const char* icon_name, ButtonVariant variant, MessageAction action,
                              const std::vector<std::string>& ids, qui::Window& window) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    Button button(id, variant, ButtonSize::Medium);
    button.label = q(label);
    button.icon = icon_name;
    button.handler = [ref, action, ids](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState&) { run_message_action(s, action, ids); });
    };
    return accessible(button.render(window), qui::AccessibleRole::Button, q(label));
}

// Takes the dropdown by value, so its menu callback must be set before the call; only the width is
// filled in here.
qui::AnyElement menu_button(Dropdown dropdown, float width, qui::Window& window) {
    dropdown.menu_width = width;
    return dropdown.render(window);
}

}  // namespace

QString bulk_title(std::size_t count) {
    if (count == 1) return q(tr("1 messaggio selezionato"));
    // The count is widened to a 64-bit signed integer to match the %lld placeholder. Zero also
    // takes this plural form.
    return q(tr_args("%lld messaggi selezionati", {static_cast<std::int64_t>(count)}));
}

// Joins the parts that apply with " · ". Five messages, two of them unread, from two accounts give
// "2 non letti · da 2 caselle · e altri 2".
QString bulk_subtitle(const std::vector<MailMessage>& selected) {
    std::int64_t unread = 0;
    std::set<std::string> accounts;
    for (const MailMessage& message : selected) {
        unread += message.isSeen ? 0 : 1;
        accounts.insert(message.accountId);
    }
    std::vector<std::string> parts;
    if (unread == 1) parts.push_back(tr("1 non letto"));
    else if (unread > 1) parts.push_back(tr_args("%lld non letti", {unread}));
    // The number of accounts is mentioned from two upwards; the set has already merged messages of
    // the same account.
    if (accounts.size() >= 2) parts.push_back(tr_args("da %lld caselle", {static_cast<std::int64_t>(accounts.size())}));
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " · ") + part;
    // Tested before the "e altri" tail is added, so the hint appears whenever there is neither an
    // unread count nor an account count to show.
    if (text.empty()) text = tr("Scegli cosa fare con i messaggi selezionati.");
    // The 3 matches the card limit in preview_stack: the tail counts the messages that have no
    // card. Change both together.
    if (selected.size() > 3)
        text += " · " + tr_args("e altri %lld", {static_cast<std::int64_t>(selected.size() - 3)});
    return q(text);
}

qui::AnyElement render_bulk_panel(Shell& shell, MailboxState& mailbox, LabelEditor& label_editor, qui::Window& window) {
    const Theme& theme = current_theme();
    const std::vector<MailMessage> selected = selected_messages(mailbox);
    std::vector<std::string> ids;
    for (const MailMessage& message : selected) ids.push_back(message.id);
    // all_trash starts from whether anything is selected, because and-ing over an empty selection
    // would otherwise leave it true. The other flags start false and turn true at the first
    // matching message.
    bool any_unread = false, any_unflagged = false, all_trash = !selected.empty(), some_not_archived = false;
    for (const MailMessage& m : selected) {
        any_unread |= !m.isSeen;
        any_unflagged |= !m.isFlagged;
        all_trash &= m.folderRole == FolderRole::trash;
        some_not_archived |= m.folderRole != FolderRole::archive;
    }
    const std::vector<Folder> targets = move_targets(shell, selected);
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);

    // The row goes on being used after each std::move(actions).child(...), so the code relies on
    // child changing it in place. Only the last move, into the returned element, gives it away.
    qui::Div actions = qui::div().flex().flex_row().flex_wrap().justify_center().gap(8);
    if (some_not_archived)
        std::move(actions).child(action_button(shell, mailbox, "bulk-archive", tr("Archivia"), "archivebox", ButtonVariant::Primary,
                                               {MessageAction::Kind::Archive}, ids, window));
    // Only the wording depends on all_trash; the same Trash action is sent in both cases. One
    // message outside the trash is enough for the "Sposta nel Cestino" label.
    std::move(actions).child(action_button(shell, mailbox, "bulk-trash", tr(all_trash ? "Elimina" : "Sposta nel Cestino"), "trash",
                                           ButtonVariant::Secondary, {MessageAction::Kind::Trash}, ids, window));
    if (!targets.empty()) {
        Dropdown move = new_dropdown("bulk-move", q(tr("Sposta in")), "folder", ButtonVariant::Secondary,
                                     ButtonSize::Medium, false);
        // The menu is built when it is asked for, from the ids and targets captured at render
        // time. The items are filled inside the ref callback, so the list stays empty if that
        // callback does not run.
        move.menu = [ref, ids, targets](const DropdownStateHandle& state, qui::Window& w) {
            std::vector<qui::AnyElement> items;
            ref([&](Shell& s, MailboxState&) { items = bulk_move_menu(s, ids, targets, state, w); });
            return items;
        };
        std::move(actions).child(menu_button(std::move(move), 280, window));
    }
    // The flag that picks the label is also the value to set. With one unread message among five,
    // any_unread is true and all five are marked read; once none is unread it is false and the
    // button marks them unread. The flag button works the same way with any_unflagged.
    std::move(actions)
        .child(action_button(shell, mailbox, "bulk-seen", tr(any_unread ? "Segna come letti" : "Segna come non letti"),
                             any_unread ? "envelope.open" : "envelope.badge", ButtonVariant::Secondary,
                             {MessageAction::Kind::SetSeen, any_unread}, ids, window))
        .child(action_button(shell, mailbox, "bulk-flag", tr(any_unflagged ? "Contrassegna" : "Rimuovi contrassegno"),
                             any_unflagged ? "flag" : "flag.slash", ButtonVariant::Secondary,
                             {MessageAction::Kind::SetFlagged, any_unflagged}, ids, window));
    Dropdown labels = new_dropdown("bulk-labels", q(tr("Etichette")), "tag", ButtonVariant::Secondary, ButtonSize::Medium, false);
    // The editor is captured as a bare pointer, so it must outlive this menu callback. The
    // selected messages are copied, while the labels and the list model are read afresh when the
    // menu is built.
    labels.menu = [ref, editor = &label_editor, selected](const DropdownStateHandle& state, qui::Window& w) {
        std::vector<qui::AnyElement> items;
        ref([&](Shell& s, MailboxState& m) {
            items = label_menu_for(s, m, *editor, w, s.snapshot().labels, *m.list_model, selected, state);
        });
        return items;
    };
    std::move(actions).child(menu_button(std::move(labels), 260, window));

    Button clear("bulk-clear", ButtonVariant::Ghost, ButtonSize::Small);
    clear.label = q(tr("Annulla selezione"));
    // This is only the hint text; the click handler below is the one way of clearing the selection
    // that is wired here.
    clear.tooltip = QStringLiteral("Esc");
    clear.handler = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { clear_message_selection(m, s); });
    };
    return qui::into_element(
        qui::div()
            .id("bulk-actions")
            .flex()
            .flex_col()
            .size_full()
            .items_center()
            .justify_center()
            .overflow_y_scroll()
            .p(32)
            .child(qui::div()
                       .flex()
                       .flex_col()
                       .w_full()
                       .max_w(520)
                       .items_center()
                       .gap(24)
                       .child(preview_stack(selected))
                       .child(qui::div()
                                  .flex()
                                  .flex_col()
                                  .items_center()
                                  .gap(4)
                                  .child(qui::text(bulk_title(selected.size())).id("bulk-title").text_size(19).font_weight(560).text_color(theme.text))
                                  .child(qui::text(bulk_subtitle(selected)).id("bulk-subtitle").text_center().text_size(13).text_color(theme.text_secondary)))
                       .child(std::move(actions))
                       .child(accessible(clear.render(window), qui::AccessibleRole::Button, q(tr("Annulla selezione"))))));
}

}  // namespace quillery
