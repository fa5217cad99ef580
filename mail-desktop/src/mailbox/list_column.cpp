/*
 * Draws the message list column: title, toolbar, the chips or the filter panel, and below them the
 * rows or an empty state. Each render first works out the criteria in force, from the saved filter
 * being shown or else from the mailbox, and passes them to the toolbar, chips and empty state so
 * that these agree. The rows come from a shared list model. Clicks and keys go back through a
 * ViewRef to operations on the mailbox and the shell.
 */
#include "mailbox/list_column.h"

#include "ui/accessible.h"
#include "ui/action_names.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "filter/filter_sql.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/filter_editor.h"
#include "mailbox/filter_menus.h"
#include "mailbox/list_query.h"
#include "mailbox/mailbox_commands.h"
#include "mailbox/message_rows.h"
#include "qui/text.h"
#include "qui/uniform_list.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/chips.h"
#include "ui/dropdown.h"
#include "ui/tooltip.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"

namespace quillery {

namespace {

// What the list keeps beside an open filter panel: a few rows to see and click.
constexpr double kListRoomBesidePanel = 200;

// Scans for the first item with this id and returns null when there is none. The pointer refers
// into the list itself, so it must not be used after that list changes or goes away. The cast on
// the null result gives both returns the same type, which the deduced return type needs.
template <class List>
const auto* by_id(const List& list, const std::string& id) {
    for (const auto& item : list)
        if (item.id == id) return &item;
    return static_cast<const typename List::value_type*>(nullptr);
}

// Steps through the text by the byte size of each UTF-8 character, so an accented letter is tested
// whole. Text such as " , ; " holds only spaces and punctuation and gives false.
bool has_letter_or_digit(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        if (unicode::is_alphanumeric(c.value)) return true;
        at += c.size;
    }
    return false;
}

// A chip shows up to 22 characters whole; longer values keep their first 21 and "…".
std::string chip_value(std::string_view text) {
    const std::string_view trimmed = unicode::trim(text);
    // The cut happens from 23 characters on: 22 stay as they are, while 23 become 21 plus the
    // ellipsis, again 22. Characters are counted rather than bytes, so accents do not shorten the
    // value.
    if (utf8_char_count(trimmed) < 23) return std::string(trimmed);
    return std::string(utf8_first_chars(trimmed, 21)) + "…";
}

// These are source strings for tr, so a caller has to translate the result before showing it.
const char* period_text(FilterPeriod period) {
    switch (period) {
        case FilterPeriod::any: return "Sempre";
        case FilterPeriod::today: return "Oggi";
        case FilterPeriod::week: return "Ultimi 7 giorni";
        case FilterPeriod::month: return "Ultimi 30 giorni";
        case FilterPeriod::quarter: return "Ultimi 3 mesi";
        case FilterPeriod::year: return "Ultimo anno";
        case FilterPeriod::olderThanMonth: return "Più di un mese fa";
        case FilterPeriod::olderThanYear: return "Più di un anno fa";
    }
    // Reached when the value matches none of the cases above; it then reads like no period limit.
    return "Sempre";
}

struct ChipEntry {
    FilterCriterion criterion;
    std::string text;
};

// Lists the criteria in the order in which their chips appear. Unread and attachments are left out
// because the toolbar shows them as pills of their own, while the read state does get a chip here.
// Each entry keeps its criterion so that chip_row can remove exactly that one.
std::vector<ChipEntry> chip_entries(const Shell& shell, const MessageFilter& f) {
    std::vector<ChipEntry> out;
    auto text_chip = [&](FilterCriterion c, const std::string& value, const char* source) {
        // A value without a letter or digit gets no chip, so a lone comma typed in a field shows
        // nothing. The test uses the whole value, before chip_value shortens it.
        if (has_letter_or_digit(value)) out.push_back({c, tr_args(source, {chip_value(value)})});
    };
    text_chip(FilterCriterion::From, f.from, "Da: %@");
    text_chip(FilterCriterion::To, f.to, "A: %@");
    text_chip(FilterCriterion::Subject, f.subject, "Oggetto: %@");
    text_chip(FilterCriterion::Words, f.words, "Con: %@");
    text_chip(FilterCriterion::Without, f.without, "Senza: %@");
    if (f.period != FilterPeriod::any) out.push_back({FilterCriterion::Period, tr(period_text(f.period))});
    if (f.read == FilterReadState::read) out.push_back({FilterCriterion::Read, tr("Lette")});
    if (f.flagged) out.push_back({FilterCriterion::Flagged, tr("Contrassegnati")});
    if (f.unanswered) out.push_back({FilterCriterion::Unanswered, tr("Senza risposta")});
    // The filter stores a label id and the chip needs its name, so a label that is not in the
    // snapshot gets no chip.
    if (f.label)
        if (const MailLabel* label = by_id(shell.snapshot().labels, *f.label))
            out.push_back({FilterCriterion::Label, tr_args("Etichetta: %@", {label->name})});
    return out;
}

qui::AnyElement title_row(Shell& shell, const TextInputHandle& search_input,
                          const ListSource& source, std::size_t rows, qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Div texts = qui::div()
                         .flex()
                         .flex_row()
                         .flex_1()
                         .min_w(0)
                         .items_baseline()
                         .gap(8)
                         .child(qui::text(list_title(shell, source))
                                    .id("mailbox-title")
                                    .flex_1()
                                    .min_w(0)
                                    .truncate()
                                    .text_size(19)
                                    .font_weight(560)
                                    .text_color(theme.text))
                         .child(qui::text(QString::number(rows)).id("mailbox-count").flex_shrink_0().text_size(13).text_color(theme.text_muted));
    // The title and the count share a baseline; the clear button, which has
    // none of its own, is centred beside them. On a baseline its icon would
    // count only once laid out, and the header would drop after its first frame.
    qui::Div row = qui::div().flex().flex_row().flex_shrink_0().items_center().gap(8).child(std::move(texts));
    if (source.kind == ListSource::Kind::Search) {
        // The handler keeps its own input handle but holds the shell weakly, and does nothing once
        // the shell is gone.
        IconButton clear{[weak = shell.weak_shell(), search_input](const qui::ClickEvent&, qui::Window&) {
                             if (weak.lock()) search_input->set_input_text("");
                         },
                         q(tr("Cancella ricerca")), "xmark", "clear-search", 26, 12};
        std::move(row).child(accessible(clear.render(window), qui::AccessibleRole::Button, q(tr("Cancella ricerca"))));
    }
    return qui::into_element(std::move(row));
}

// No chosen account means all of them. A single account is shown by name, or as "1 casella" when
// it is not in the snapshot; three accounts read "3 caselle".
QString accounts_label(const Shell& shell, const std::set<std::string>& accounts) {
    if (accounts.empty()) return q(tr("Tutte le caselle"));
    if (accounts.size() == 1) {
        const Account* account = by_id(shell.snapshot().accounts, *accounts.begin());
        return account ? q(account->displayName) : q(tr("1 casella"));
    }
    return q(tr_args("%lld caselle", {static_cast<std::int64_t>(accounts.size())}));
}

// Counts what is set beyond the two toolbar pills. A sender, unread and attachments make three
// active criteria, and one remains. The count is unsigned, so this relies on active_criteria_count
// including both pills; otherwise the subtraction could wrap round.
std::size_t advanced_count(const MessageFilter& f) {
    std::size_t count = active_criteria_count(f);
    if (f.read == FilterReadState::unread) --count;
    if (f.attachments) --count;
    return count;
}

qui::AnyElement panel_toggle(Shell& shell, MailboxState& mailbox, const ShownCriteria& shown) {
    const Theme& theme = current_theme();
    const std::size_t count = advanced_count(shown.filter);
    const bool open = mailbox.filter_editor_open;
    // The button stays lit with the panel closed while advanced criteria are set, so a filtered
    // list can be recognised.
    const bool lit = open || count > 0;
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    qui::Div toggle = qui::div()
                          .id("filter-panel-toggle")
                          .flex()
                          .flex_row()
                          .items_center()
                          .gap(5)
                          .px(8)
                          .h(26)
                          .rounded(12)
                          .border(1)
                          .text_size(13)
                          .font_weight(480)
                          .flex_shrink_0()
                          .cursor_pointer()
                          .on_click([ref](const qui::ClickEvent&, qui::Window&) {
                              ref([&](Shell& s, MailboxState& m) { toggle_filter_editor(m, s); });
                          })
                          .child(icon("line.3.horizontal.decrease", 12));
    if (lit) std::move(toggle).text_color(theme.accent).bg(theme.accent_soft).border_color(theme.accent_line);
    else
        std::move(toggle).text_color(theme.text_secondary).bg(theme.surface).border_color(theme.border).hover(
            [c = theme.surface_subtle](qui::StyleSetter& s) { s.bg(c); });
    if (count > 0) std::move(toggle).child(qui::text(QString::number(count)));
    // Pushed to the right edge by its margin rather than a spacer, whose
    // two gaps would cost the toolbar its one line at the default width.
    toggle.style().margin.left = qui::Length::auto_();
    // The name tells what a click will do, not the current state, and serves both the tooltip and
    // screen readers.
    const QString name = q(tr(open ? "Nascondi filtri" : "Filtri avanzati"));
    std::move(toggle).tooltip(tooltip_for(name));
    return accessible(qui::into_element(std::move(toggle)), qui::AccessibleRole::Button, name);
}

qui::AnyElement toolbar(Shell& shell, MailboxState& mailbox, const ListSource& source, const ShownCriteria& shown,
                        qui::Window& window) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    // One line while everything fits. In a narrower column the pills and the
    // panel toggle move to a second line, so the account choice (the only
    // place the chosen accounts are named) keeps its whole label.
    qui::Div bar = qui::div().flex().flex_row().flex_wrap().flex_shrink_0().items_center().gap(6);
    // The choice needs at least two accounts to be of use. It is also left out for the list of one
    // account or one folder, where the source already fixes the account.
    if (shell.snapshot().accounts.size() >= 2 && source.kind != ListSource::Kind::Account && source.kind != ListSource::Kind::Folder) {
        Dropdown accounts = new_dropdown("mailbox-accounts", accounts_label(shell, shown.accounts), std::nullopt,
                                         ButtonVariant::Secondary, ButtonSize::Small, !shown.accounts.empty());
        accounts.shrinkable = true;
        // The menu is built later than this render, so the lambda takes copies of the accounts and
        // the chosen set instead of references.
        accounts.menu = [ref, list = shell.snapshot().accounts, chosen = shown.accounts](const DropdownStateHandle& state, qui::Window& w) {
            return account_filter_menu(list, chosen, ref, state, w);
        };
        std::move(bar).child(accounts.render(window));
    }
    FilterPill unread{"filter-unread", q(tr("Non lette"))};
    // Lit for unread only; a filter on read messages leaves this pill off and appears as a chip
    // instead.
    unread.active = shown.filter.read == FilterReadState::unread;
    unread.on_click = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { toggle_filter_unread(m, s); });
    };
    FilterPill attachments{"filter-attachments", q(tr("Allegati"))};
    attachments.icon = "paperclip";
    attachments.active = shown.filter.attachments;
    attachments.on_click = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { toggle_filter_attachments(m, s); });
    };
    // The pills and the toggle form one child of the bar, so they wrap to the next line together.
    // The group grows over the space that is left, which gives the toggle's automatic margin room
    // to push it to the right edge.
    std::move(bar).child(qui::div()
                             .flex()
                             .flex_row()
                             .flex_grow()
                             .flex_shrink_0()
                             .items_center()
                             .gap(6)
                             .child(unread.render(window))
                             .child(attachments.render(window))
                             .child(panel_toggle(shell, mailbox, shown)));
    return qui::into_element(std::move(bar));
}

qui::AnyElement chip_row(Shell& shell, MailboxState& mailbox, const ShownCriteria& shown, qui::Window& window) {
    const std::vector<ChipEntry> entries = chip_entries(shell, shown.filter);
    // Without entries a null element is returned, so no empty row is built.
    if (entries.empty()) return nullptr;
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    qui::Div row = qui::div().id("filter-chips").flex().flex_row().flex_wrap().gap(6);
    for (const ChipEntry& entry : entries) {
        FilterPill pill{"filter-chip-" + std::string(filter_criterion_name(entry.criterion)), q(entry.text)};
        pill.trailing_icon = "xmark";
        pill.active = true;
        // The criterion is copied because entries is local to this function and gone by the time
        // of a click.
        pill.on_click = [ref, criterion = entry.criterion](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { remove_filter_chip(m, s, criterion); });
        };
        std::move(row).child(accessible(pill.render(window), qui::AccessibleRole::Button, q(entry.text)));
    }
    return qui::into_element(std::move(row));
}

// Chooses icon, text and actions for a list without rows. Having no accounts comes first, since
// nothing can be listed then whatever the source; after that the source decides. The defaults
// already tell a list emptied by its filters from one that is simply empty, and the branches
// override what differs.
qui::AnyElement empty_body(Shell& shell, MailboxState& mailbox, const ListSource& source, const ShownCriteria& shown,
                           qui::Window& window) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const bool in_force = criteria_in_force(shown);
    auto button = [&](const char* id, const char* label, ButtonVariant variant, std::optional<std::string> icon_name,
                      std::function<void(MailboxState&, Shell&)> run) {
        Button b(id, variant, ButtonSize::Medium);
        b.label = q(tr(label));
        b.icon = std::move(icon_name);
        // The handler outlives this call, so it copies ref and run. The button lambda itself uses
        // references because it is called only inside empty_body.
        b.handler = [ref, run](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { run(m, s); });
        };
        return accessible(b.render(window), qui::AccessibleRole::Button, q(tr(label)));
    };
    // Offers the reset when criteria are in force and otherwise returns no actions, so a plain
    // empty list has no button that would change nothing.
    auto reset = [&] {
        std::vector<qui::AnyElement> actions;
        if (in_force)
            actions.push_back(button("empty-reset-filters", "Azzera filtri", ButtonVariant::Secondary, std::nullopt,
                                     [](MailboxState& m, Shell& s) { reset_filter_criteria(m, s); }));
        return actions;
    };
    const char* icon_name = in_force ? "line.3.horizontal.decrease" : "tray";
    const char* title = "Nessun messaggio";
    const char* text = in_force ? "Nessun messaggio corrisponde ai filtri." : "Qui non c'è niente, per ora.";
    std::vector<qui::AnyElement> actions;
    if (shell.snapshot().accounts.empty()) {
        icon_name = source.kind == ListSource::Kind::Search  ? "magnifyingglass"
                    : source.kind == ListSource::Kind::Label ? "tag"
                                                             : "person.crop.circle.badge.plus";
        title = "Nessuna casella collegata";
        text = "Collega una casella Gmail, iCloud, Yahoo, Aruba o IMAP per iniziare.";
        actions.push_back(button("empty-add-account", "Aggiungi casella", ButtonVariant::Primary, std::nullopt,
                                 [](MailboxState&, Shell& s) { s.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount)); }));
    } else if (source.kind == ListSource::Kind::Search) {
        icon_name = "magnifyingglass";
        title = "Nessun risultato";
        text = "Prova con altre parole o rimuovi i filtri.";
        // The searched text is not one of the criteria, so a search without filters gets no reset
        // button.
        actions = reset();
    } else if (source.kind == ListSource::Kind::Label) {
        icon_name = "tag";
        // The hint on assigning labels appears when no filters are in force. Otherwise the default
        // text stays, because the filters may be what hides the labelled messages.
        if (!in_force)
            text = "Nessuna email ha ancora questa etichetta. Assegnala dal menu «Etichette» di un messaggio, o fai "
                   "catalogare la posta in Impostazioni › Etichette.";
        actions = reset();
    } else if (source.kind == ListSource::Kind::Filter) {
        icon_name = "line.3.horizontal.decrease";
        // A saved filter's criteria belong to the filter, not to the mailbox, so this list offers
        // editing in place of a reset.
        actions.push_back(button("empty-edit-filter", "Modifica filtro", ButtonVariant::Secondary,
                                 "line.3.horizontal.decrease", [](MailboxState& m, Shell& s) { open_filter_editor(m, s); }));
    } else {
        actions = reset();
    }
    return qui::into_element(qui::div().id("mailbox-empty").flex().flex_col().flex_1().min_h(0).pt(40).px(16).child(
        empty_state(icon_name, q(tr(title)), q(tr(text)), std::move(actions))));
}

// The row of the message the selection is at, when it is listed.
std::optional<std::size_t> selected_row(const MailboxState& state, const MailboxListModel& model) {
    // The focused message takes precedence, and the anchor of the selection is used when nothing
    // has the focus.
    const auto& at = state.selection.focused_id ? state.selection.focused_id : state.selection.anchor_id;
    if (!at) return std::nullopt;
    for (std::size_t ix = 0; ix < model.rows.size(); ++ix) {
        const MailboxRow& row = model.rows[ix];
        // Row positions and message positions differ as soon as another kind of row is present.
        // With one such row on top, the first message is row 1 but has index 0 in model.ids, so
        // the kind is checked before the index is used. The returned value is the row position.
        if (row.kind == MailboxRow::Kind::Message && model.ids[row.index] == *at) return ix;
    }
    return std::nullopt;
}

// From the keyboard: the menu of the message the selection is at, hung under its row.
void open_selected_message_menu(MailboxState& mailbox, Shell& shell, const MailboxListModel& model, QPointF fallback,
                                qui::Window& window) {
    const std::optional<std::size_t> ix = selected_row(mailbox, model);
    if (!ix) return;
    // The id must match the one the row is drawn with. When the window has no bounds for it, the
    // menu opens at the fallback point from the context menu event.
    const std::optional<QRectF> row = window.bounds_of("message-row-" + std::to_string(*ix));
    open_message_menu(mailbox, shell, model.ids[model.rows[*ix].index], row ? row->bottomLeft() : fallback,
                      window);
}

// Rows are built on demand for the range the list asks for, with end excluded. The lambda shares
// ownership of the model, so the row count given here and the rows drawn later come from the same
// data. The selected row, if listed, is passed on to be kept in view.
qui::AnyElement message_list(Shell& shell, MailboxState& mailbox, std::shared_ptr<const MailboxListModel> model) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const std::optional<std::size_t> kept = selected_row(mailbox, *model);
    qui::UniformList list = qui::uniform_list(
        "mailbox-rows", model->rows.size(), [ref, model](std::size_t begin, std::size_t end, qui::Window& w) {
            std::vector<qui::AnyElement> rows;
            // The rows are collected through a reference to the local vector, so this depends on
            // ref finishing the callback before it returns.
            ref([&](Shell& s, MailboxState& m) {
                for (std::size_t ix = begin; ix < end; ++ix) rows.push_back(render_message_row(s, m, *model, ix, w));
            });
            return rows;
        });
    // The column takes the focus as a whole: the arrows and j/k move the selection.
    std::move(list).keep_in_view(kept).track_scroll(mailbox.list_view).inert().flex_1().min_h(0).w_full().px(8).py(4);
    list.interactivity().role = qui::AccessibleRole::List;
    list.interactivity().accessible_name = q(tr("Messaggi"));
    return qui::into_element(std::move(list));
}

}  // namespace

// Names the list for both the visible title and the column's accessible name. Sources that store
// only an id are looked up in the snapshot, and a generic word stands in when the item is not
// found there.
QString list_title(const Shell& shell, const ListSource& source) {
    switch (source.kind) {
        case ListSource::Kind::Search: return q(tr_args("Risultati per «%@»", {source.text}));
        case ListSource::Kind::Mailbox:
            if (source.scope.kind == MailboxScope::Kind::AwaitingReply) return q(tr("Da rispondere"));
            if (source.scope.kind == MailboxScope::Kind::Flagged) return q(tr("Contrassegnati"));
            return q(tr(folder_role_label(source.scope.role)));
        case ListSource::Kind::Account: {
            const Account* account = by_id(shell.snapshot().accounts, source.text);
            return account ? q(account->displayName) : q(tr("Account"));
        }
        case ListSource::Kind::Folder: {
            const Folder* folder = by_id(shell.snapshot().folders, source.text);
            if (!folder) return q(tr("Cartella"));
            // Folders with a known role show the translated role name; a folder with the role
            // other shows its own name.
            return folder->role == FolderRole::other ? q(folder->name) : q(tr(folder_role_label(folder->role)));
        }
        case ListSource::Kind::Filter: {
            const SavedFilter* filter = by_id(shell.snapshot().saved_filters, source.text);
            // A saved filter with a blank name gets the same title as one that is not found.
            return filter && !unicode::is_blank(filter->name) ? q(filter->name) : q(tr("Filtro senza nome"));
        }
        case ListSource::Kind::Label: {
            const MailLabel* label = by_id(shell.snapshot().labels, source.text);
            return label ? q(label->name) : q(tr("Etichetta"));
        }
    }
    return {};
}

// For a saved filter's list the criteria come from that filter and the last field is true.
// Otherwise they are the mailbox's own and it is false. The saved accounts become a set, which
// drops duplicates and matches the type the mailbox uses.
ShownCriteria shown_criteria(const Shell& shell, const MailboxState& mailbox, const ListSource& source) {
    if (const SavedFilter* saved = shown_saved_filter(shell, source))
        return {saved->filter, std::set<std::string>(saved->accounts.begin(), saved->accounts.end()), true};
    return {mailbox.filter, mailbox.filter_accounts, false};
}

// Chosen accounts count as well: with one account picked and no other criterion the list is still
// narrowed, and empty_body offers the reset.
bool criteria_in_force(const ShownCriteria& shown) {
    return active_criteria_count(shown.filter) > 0 || !shown.accounts.empty();
}

// Puts the column together from the header, a dividing line and the body. Criteria are computed
// once, before any part is drawn. The body is chosen by whether the model has rows, and the header
// then receives either the panel or the chips.
qui::AnyElement render_list_column(Shell& shell, MailboxState& mailbox, const TextInputHandle& search_input,
                                   const ListSource& source, std::shared_ptr<const MailboxListModel> model, double width,
                                   qui::Window& window) {
    const Theme& theme = current_theme();
    const ShownCriteria shown = shown_criteria(shell, mailbox, source);
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const bool panel_open = mailbox.filter_editor_open;
    qui::Div header = qui::div()
                          .flex()
                          .flex_col()
                          .gap(12)
                          .pt(56)
                          .px(16)
                          .pb(12)
                          .child(title_row(shell, search_input, source, model->rows.size(), window))
                          .child(toolbar(shell, mailbox, source, shown, window));
    // The test uses the model's rows, which also supply the count in the title, so the empty state
    // goes with a count of 0.
    qui::AnyElement body = model->rows.empty() ? empty_body(shell, mailbox, source, shown, window)
                                                 : message_list(shell, mailbox, model);
    if (panel_open) {
        // Short of height, the open panel gives way (and scrolls) before the list does.
        std::move(header).min_h(0).child(render_filter_panel(shell, mailbox, source, window));
        // The wrapper gives the body its minimum height while the header may shrink down to
        // nothing, so the panel cannot push the list out of the column.
        body = qui::into_element(qui::div().flex().flex_col().flex_1().min_h(kListRoomBesidePanel).child(std::move(body)));
    } else {
        // With the panel closed the header keeps its full height, and the chips stand in for the
        // panel as the view of what is set.
        std::move(header).flex_shrink_0().child(chip_row(shell, mailbox, shown, window));
    }
    return qui::into_element(qui::div()
                                 .id("mailbox-list")
                                 .flex()
                                 .flex_col()
                                 .flex_shrink_0()
                                 .w(width)
                                 .h_full()
                                 .bg(theme.surface)
                                 .track_focus(mailbox.list_focus)
                                 .focusable()
                                 .focus_ring_inset()
                                 .on_context_menu([ref, model](QPointF at, qui::Window& w) {
                                     // The handler shares the model drawn in this render, so the
                                     // row it looks up belongs to the list on screen.
                                     ref([&](Shell& s, MailboxState& m) { open_selected_message_menu(m, s, *model, at, w); });
                                 })
                                 // The column takes the list's keys: a screen reader hears it by the list's title.
                                 .role(qui::AccessibleRole::Group)
                                 .accessible_name(list_title(shell, source))
                                 .on_action(std::string(actions::CloseOverlay),
                                            [ref](const qui::Action&, qui::Window& w) {
                                                // The mailbox gets the first chance to close
                                                // something of its own. The shell's overlay is
                                                // closed when the mailbox reports that it had
                                                // nothing to close, so one key press does not close
                                                // both.
                                                ref([&](Shell& s, MailboxState& m) {
                                                    if (!close_mailbox_overlay(m, s)) s.close_overlay(&w);
                                                });
                                            })
                                 .child(std::move(header))
                                 .child(qui::div().flex_shrink_0().h(1).w_full().bg(theme.border))
                                 .child(std::move(body)));
}

}  // namespace quillery
