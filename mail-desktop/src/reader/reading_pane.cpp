/*
 * Lays out the pane for one message, with a wrapping toolbar above the card that fills the
 * remaining height. reply_targets works out who would be answered, and reply_buttons turns that
 * into tooltips and the disabled state of reply-all; the click handlers themselves come from
 * reader_actions. Everything is rebuilt on each render from the message, the preferences and the
 * reader state. The labels menu is the exception in timing: its contents are made by a callback
 * that the dropdown holds, so it fetches the shell and the labels anew when called.
 */
#include "reader/reading_pane.h"

#include "i18n/qt_text.h"
#include "reader/reader_state.h"
#include "shell/shell.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "labels/label_menu.h"
#include "qui/div.h"
#include "reader/message_card.h"
#include "reader/reader_actions.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/dropdown.h"

#include <algorithm>
#include <map>
#include <set>

namespace quillery {

namespace {

// Joins at most `count` parts and copes with fewer: {"A", "B", "C"} with count 2 gives "A, B", and
// an empty list gives an empty string.
std::string join(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out;
}

// Addresses are stored in lower case, so a lookup must lower its key too, as reply_targets does.
// All accounts count as the user, not just the one that received the message.
std::set<std::string> own_addresses(std::span<const Account> accounts) {
    std::set<std::string> own;
    for (const Account& account : accounts) own.insert(unicode::to_lower(account.email));
    return own;
}

// `label` is the untranslated text, which is looked up here; passing an already translated one
// would look it up twice.
Button toolbar_button(std::string id, std::string label, std::string icon, ButtonVariant variant) {
    Button button(std::move(id), variant, ButtonSize::Medium);
    button.label = q(tr(label));
    button.icon = std::move(icon);
    return button;
}

void reply_buttons(Shell& shell, const MailMessage& message, qui::Div& toolbar) {
    const ReplyTargets targets = reply_targets(message, shell.snapshot().accounts);
    Button reply = toolbar_button("reader-reply", "Rispondi", "arrowshape.turn.up.left", ButtonVariant::Primary);
    // The first reply.size() names are exactly the reply recipients, because reply_targets puts
    // them first in `names`. The user's own message without To recipients has none, and then the
    // button gets no tooltip.
    if (!targets.reply.empty()) reply.tooltip = q(join(targets.names, targets.reply.size()));
    reply.handler = reply_handler(shell, 1, message);
    Button reply_all =
        toolbar_button("reader-reply-all", "Rispondi a tutti", "arrowshape.turn.up.left.2", ButtonVariant::Secondary);
    // The button stays visible but disabled when nobody else would be added, and its tooltip then
    // says why.
    reply_all.disabled = targets.others.empty();
    reply_all.tooltip = q(reply_all_tooltip(targets));
    reply_all.handler = reply_handler(shell, 2, message);
    Button forward = toolbar_button("reader-forward", "Inoltra", "arrowshape.turn.up.right", ButtonVariant::Secondary);
    forward.handler = reply_handler(shell, 3, message);
    std::move(toolbar).child(std::move(reply)).child(std::move(reply_all)).child(std::move(forward));
}

qui::AnyElement labels_dropdown(Shell& shell, LabelEditor& label_editor, const MailMessage& message,
                                const ListedLabels& listed_labels, qui::Window& window) {
    Dropdown dropdown;
    dropdown.id = "reader-labels";
    dropdown.menu_width = 260;
    dropdown.align_right = true;
    dropdown.trigger = [tooltip = q(tr("Etichette"))](bool open) {
        return qui::into_element(SquareButton{"reader-labels-button", "tag", tooltip, std::nullopt, open});
    };
    // This callback can run after the render that made it, so it owns copies of the message and of
    // listed_labels and holds the shell weakly. label_editor is captured by reference and must
    // therefore still exist whenever the shell does.
    dropdown.menu = [weak = shell.weak_shell(), &label_editor, listed_labels, message](const DropdownStateHandle& state,
                                                                                       qui::Window& w) {
        auto self = weak.lock();
        // This check must come before listed_labels is called, since that function may be asked
        // only while the shell lives.
        if (!self) return std::vector<qui::AnyElement>{};
        // The label menu takes a list of messages and a count per label. Here the list holds just
        // this message, so a label listed once gets the count 1 and a label not listed has no
        // entry.
        std::map<std::string, std::size_t> counts;
        for (const std::string& label : listed_labels()) ++counts[label];
        return render_label_menu(*self, label_editor, w, self->snapshot().labels, {message}, counts, state);
    };
    return dropdown.render(window);
}

qui::Div toolbar(Shell& shell, ReaderPaneState& reader, LabelEditor& label_editor, const MailMessage& message,
                 const ListedLabels& listed_labels, qui::Window& window) {
    const Preferences& preferences = shell.user_preferences();
    // Wraps in a narrow pane rather than pushing the last buttons out of sight.
    qui::Div bar =
        qui::div().flex().flex_row().flex_wrap().flex_shrink_0().items_center().gap(8).pt(56).pr(16).pb(12).pl(16);
    reply_buttons(shell, message, bar);
    // The growing spacer pushes the remaining buttons to the right edge and keeps at least 16
    // between the two groups.
    std::move(bar).child(qui::div().flex_1().min_w(16));
    // Both AI buttons need the fetched body, so they are missing from the toolbar until it has
    // arrived; the summary also has its own preference.
    if (preferences.ai_enabled && message.bodyFetched) {
        // True only for the message whose to-do is being prepared. On any other message the button
        // looks idle, although create_ai_todo_action ignores clicks until the pending one is done.
        const bool pending = reader.todo_pending_id == message.id;
        std::move(bar).child(SquareButton{"reader-todo", "checklist",
                                          q(tr(pending ? "Preparo il to-do…" : "Crea to-do con l'AI")),
                                          todo_handler(shell, reader, message), pending});
    }
    if (preferences.ai_enabled && preferences.ai_summaries && message.bodyFetched) {
        const bool open = reader.summary && reader.summary->message_id == message.id;
        std::move(bar).child(SquareButton{"reader-summary", "text.sparkle",
                                          q(tr(open ? "Chiudi il riassunto" : "Riassumi")),
                                          summary_handler(shell, reader, message), open});
    }
    std::move(bar).child(labels_dropdown(shell, label_editor, message, listed_labels, window));
    // The icon shows the present state while the tooltip names what a click will do, so the two go
    // opposite ways. flag_handler gets the present state and inverts it itself.
    std::move(bar).child(SquareButton{"reader-flag", message.isFlagged ? "flag.fill" : "flag",
                                      q(tr(message.isFlagged ? "Rimuovi contrassegno" : "Contrassegna")),
                                      flag_handler(shell, message.id, message.isFlagged), message.isFlagged});
    std::move(bar).child(
        SquareButton{"reader-archive", "archivebox", q(tr("Archivia")), archive_handler(shell, message.id), false});
    std::move(bar).child(
        SquareButton{"reader-trash", "trash", q(tr("Sposta nel Cestino")), trash_handler(shell, message.id), false});
    return bar;
}

}  // namespace

// Mail from Anna to the user and Bob with Carl in copy gives reply {Anna}, others {Bob, Carl} and
// names in that order. If the user had sent it to Bob with Carl in copy, reply would be {Bob} and
// others {Carl}.
ReplyTargets reply_targets(const MailMessage& message, std::span<const Account> accounts) {
    const std::set<std::string> own = own_addresses(accounts);
    ReplyTargets targets;
    if (own.contains(unicode::to_lower(message.fromAddress))) targets.reply = message.toList;
    else targets.reply = {message_sender(message)};
    const auto is_reply = [&](const MailAddress& address) {
        return std::any_of(targets.reply.begin(), targets.reply.end(),
                           [&](const MailAddress& r) { return r.address == address.address; });
    };
    // To comes before Cc, which decides whose names the reply-all tooltip shows first. is_reply
    // keeps those already answered out of `others`, which matters for the user's own mail, where
    // the reply targets are the To list itself.
    for (const auto* list : {&message.toList, &message.ccList})
        for (const MailAddress& address : *list)
            if (!own.contains(unicode::to_lower(address.address)) && !is_reply(address)) targets.others.push_back(address);
    for (const MailAddress& address : targets.reply) targets.names.push_back(address_display_name(address));
    for (const MailAddress& address : targets.others) targets.names.push_back(address_display_name(address));
    return targets;
}

// The names counted include the reply recipients, not only the others: one sender and four others
// make five names, shown as the first two and "e altri 3".
std::string reply_all_tooltip(const ReplyTargets& targets) {
    if (targets.others.empty()) return tr("Nessun altro destinatario in questa email");
    if (targets.names.size() <= 2) return join(targets.names, 2);
    // More than two names are certain here, so the unsigned subtraction cannot wrap.
    return join(targets.names, 2) + " " +
           tr_args("e altri %lld", {static_cast<std::int64_t>(targets.names.size() - 2)});
}

qui::AnyElement render_reading_pane(Shell& shell, ReaderPaneState& reader, LabelEditor& label_editor,
                                    const MailMessage& message, ListedLabels listed_labels, qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Div bar = toolbar(shell, reader, label_editor, message, listed_labels, window);
    // listed_labels is called on each render for the chips, while the toolbar above passed the
    // function itself to the menu, which asks again later.
    qui::AnyElement card = render_message_card(shell, reader, message, render_label_chips(shell, listed_labels()), window);
    return qui::into_element(
        qui::div()
            .id("reading-pane")
            .flex()
            .flex_col()
            .size_full()
            .bg(theme.background)
            .child(std::move(bar))
            .child(qui::div().flex().flex_col().flex_1().min_h(0).pr(16).pb(16).pl(16).child(
                qui::div().flex().flex_col().flex_1().min_h(0).child(std::move(card)))));
}

}  // namespace quillery
