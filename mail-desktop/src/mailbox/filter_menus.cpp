/*
 * Turns what the message list shows into a new saved filter, and builds the label and account
 * menus. Saving starts from the mailbox's current criteria, adds what the list source implies,
 * then derives a name and a fresh id before the shell receives the result. The menus are built
 * from the values passed in, and their clicks go back through a ViewRef to the filter operations,
 * so they change no state themselves.
 */
#include "mailbox/filter_menus.h"

#include "core/unicode.h"
#include "core/uuid.h"
#include "filter/search_terms.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mailbox/filter_criteria.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/menu.h"

namespace quillery {

namespace {

// Picks the name from the first criterion that is set, in the order below. With from "Anna, Marco"
// and subject "Fattura" the name is "Da Anna", since the sender is tried first and gives its first
// term. Text that is blank after trimming counts as unset.
std::string filter_name(const Shell& shell, const MessageFilter& f) {
    if (auto term = first_filter_term(f.from)) return tr_args("Da %@", {*term});
    if (auto term = first_filter_term(f.to)) return tr_args("A %@", {*term});
    if (const std::string_view subject = unicode::trim(f.subject); !subject.empty()) return "«" + std::string(subject) + "»";
    if (const std::string_view words = unicode::trim(f.words); !words.empty()) return "«" + std::string(words) + "»";
    // A label id that is not in the snapshot yields no name, and the search goes on with the flags
    // below.
    if (f.label)
        for (const MailLabel& label : shell.snapshot().labels)
            if (label.id == *f.label) return label.name;
    if (f.flagged) return tr("Contrassegnati");
    if (f.unanswered) return tr("Senza risposta");
    if (f.attachments) return tr("Con allegati");
    if (f.read == FilterReadState::unread) return tr("Non lette");
    return tr("Nuovo filtro");
}

}  // namespace

std::optional<std::string> first_filter_term(std::string_view text) {
    std::vector<std::string> terms = list_terms(text);
    if (terms.empty()) return std::nullopt;
    // The list is local, so its first term can be moved out instead of copied.
    return std::move(terms.front());
}

// The mailbox's criteria and chosen accounts are the starting point; each case then adds to them
// or replaces them. The result is only built here, and save_view_as_filter hands it to the shell.
std::optional<SavedFilter> view_as_filter(const Shell& shell, const MailboxState& mailbox, const ListSource& source) {
    SavedFilter out;
    out.filter = mailbox.filter;
    out.accounts.assign(mailbox.filter_accounts.begin(), mailbox.filter_accounts.end());
    switch (source.kind) {
        case ListSource::Kind::Search:
            // The searched text goes before the words already in the filter. Trimming drops the
            // joining space when one side is empty: "fattura" with no words stays "fattura", and
            // with "marzo" it becomes "fattura marzo".
            out.filter.words = std::string(unicode::trim(source.text + " " + out.filter.words));
            break;
        case ListSource::Kind::Mailbox:
            if (source.scope.kind == MailboxScope::Kind::AwaitingReply) {
                out.filter.unanswered = true;
                // The awaiting-reply list is expressed as unanswered messages in the inbox, while
                // the flagged list sets no folder.
                out.folder = FolderRole::inbox;
            } else if (source.scope.kind == MailboxScope::Kind::Flagged) {
                out.filter.flagged = true;
            } else {
                out.folder = source.scope.role;
            }
            break;
        case ListSource::Kind::Account:
            out.folder = FolderRole::inbox;
            // An account's list replaces the accounts chosen in the toolbar with that one account.
            out.accounts = {source.text};
            break;
        case ListSource::Kind::Folder:
            for (const Folder& folder : shell.snapshot().folders) {
                if (folder.id != source.text) continue;
                // A folder with the role other sets no folder role, so only its account is taken
                // over.
                if (folder.role != FolderRole::other) out.folder = folder.role;
                out.accounts = {folder.accountId};
            }
            break;
        case ListSource::Kind::Label: out.filter.label = source.text; break;
        // A saved filter's own list produces no new filter, which makes save_view_as_filter do
        // nothing there.
        case ListSource::Kind::Filter: return std::nullopt;
    }
    // Named after the switch, because the source may just have added the words, label or flag that
    // the name comes from.
    out.name = filter_name(shell, out.filter);
    out.id = new_uuid();
    return out;
}

void save_view_as_filter(const MailboxState& mailbox, Shell& shell, const ListSource& source) {
    if (auto filter = view_as_filter(shell, mailbox, source)) shell.add_saved_filter(std::move(*filter));
}

// The first item stands for no label and is checked when chosen is empty; a separator and one item
// per label follow. Choosing a label passes its id to set_filter_label, and the first item clears
// the choice.
std::vector<qui::AnyElement> label_filter_menu(const std::vector<MailLabel>& labels, std::optional<std::string> chosen,
                                               ViewRef<MailboxState> ref, const DropdownStateHandle& dropdown,
                                               qui::Window& window) {
    const Theme& theme = current_theme();
    std::vector<qui::AnyElement> items;
    DropdownItem any;
    any.dropdown_state = dropdown;
    any.id = "filter-label-any";
    any.label = q(tr("Tutte"));
    any.selected = !chosen.has_value();
    any.on_click = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { clear_filter_label(m, s); });
    };
    items.push_back(any.render(window));
    items.push_back(qui::into_element(menu_separator()));
    for (const MailLabel& label : labels) {
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = "filter-label-" + label.id;
        item.label = q(label.name);
        // An empty optional compares unequal to any id, so no label is checked together with the
        // first item.
        item.selected = chosen == label.id;
        item.leading = qui::into_element(qui::div().flex().justify_center().w(18).flex_shrink_0().child(
            qui::div().size(9).rounded(9999).bg(parse_hex_color(label.colorHex, theme.text_muted))));
        // The id is copied into the handler because the label reference is not valid once the menu
        // has been built.
        item.on_click = [ref, id = label.id](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { set_filter_label(m, s, id); });
        };
        items.push_back(item.render(window));
    }
    return items;
}

// An empty set of chosen accounts means all of them, so the first item is checked then and clears
// the set when clicked. A click on an account toggles that one and leaves the others to
// toggle_filter_account's caller state.
std::vector<qui::AnyElement> account_filter_menu(const std::vector<Account>& accounts, const std::set<std::string>& chosen,
                                                 ViewRef<MailboxState> ref, const DropdownStateHandle& dropdown,
                                                 qui::Window& window) {
    std::vector<qui::AnyElement> items;
    DropdownItem all;
    all.dropdown_state = dropdown;
    all.id = "filter-all";
    all.label = q(tr("Tutte le caselle"));
    all.icon = "tray.2";
    all.selected = chosen.empty();
    all.on_click = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { clear_filter_accounts(m, s); });
    };
    items.push_back(all.render(window));
    items.push_back(qui::into_element(menu_separator()));
    for (const Account& account : accounts) {
        DropdownItem item;
        // The menu stays open so that several accounts can be chosen.
        item.id = "filter-" + account.id;
        item.label = q(account.displayName);
        item.description = q(account.email);
        item.one_line_description = true;
        item.leading = qui::into_element(account_avatar(account, 40));
        item.selected = chosen.contains(account.id);
        item.on_click = [ref, id = account.id](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { toggle_filter_account(m, s, id); });
        };
        items.push_back(item.render(window));
    }
    return items;
}

}  // namespace quillery
