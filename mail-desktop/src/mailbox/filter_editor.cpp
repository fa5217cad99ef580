/*
 * Draws the panel in which a list's filter criteria are edited. Each render reads the criteria
 * shown for the list source, builds one labelled row per control and ends with the buttons to
 * reset, delete or save. The controls keep no criteria themselves: their callbacks capture values
 * by copy, go back through a ViewRef and call the operations of filter_criteria, whose redraw
 * brings the new state here. The text rows use the mailbox's shared inputs, picked by FilterField.
 * Rows for name and folder appear only for a saved filter, and the label row only where a label
 * can be chosen.
 */
#include "mailbox/filter_editor.h"

#include "ui/accessible.h"
#include "filter/filter_sql.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/filter_menus.h"
#include "mailbox/list_column.h"
#include "mailbox/list_query.h"
#include "mailbox/mailbox_commands.h"
#include "qui/text.h"
#include "qui/text_layout.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/chips.h"
#include "ui/menu.h"
#include "ui/segmented_control.h"
#include "input/text_field.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillery {

namespace {

// Serves both as the menu, in this order, and as a lookup by enumerator value in period_label. The
// entries must therefore follow the order of FilterPeriod, or a period would show another one's
// label.
constexpr std::array<std::pair<FilterPeriod, const char*>, 8> kPeriods{{
    {FilterPeriod::any, "Sempre"},
    {FilterPeriod::today, "Oggi"},
    {FilterPeriod::week, "Ultimi 7 giorni"},
    {FilterPeriod::month, "Ultimi 30 giorni"},
    {FilterPeriod::quarter, "Ultimi 3 mesi"},
    {FilterPeriod::year, "Ultimo anno"},
    {FilterPeriod::olderThanMonth, "Più di un mese fa"},
    {FilterPeriod::olderThanYear, "Più di un anno fa"},
}};
// Parallel to kPeriods and used for the item ids, which thus stay the same in every language:
// index 2 gives "filter-period-Week".
constexpr std::array<const char*, 8> kPeriodNames{"Any",  "Today",          "Week",         "Month",
                                                  "Quarter", "Year", "OlderThanMonth", "OlderThanYear"};

const char* period_label(FilterPeriod period) { return kPeriods[static_cast<std::size_t>(period)].second; }

// These are the labels measured for the column width. A row added to the panel needs its label
// here too, otherwise a longer text would not widen the column and, as rows do not wrap, would not
// fit it.
constexpr std::array<const char*, 11> kRowLabels{"Nome",    "Da",        "A",        "Oggetto", "Con le parole", "Senza le parole",
                                                 "Periodo", "Etichetta", "Cerca in", "Stato",   "Solo"};
// Shared by the measurement and by the rows; with two different sizes the measured width would not
// suit the drawn text.
constexpr double kLabelSize = 13;

// The labels' column: 92 px, widened to the longest label of the language in
// use (the Italian "Senza le parole" itself needs more), so that no label
// wraps and the controls stay in line.
double label_column_width() {
    // Shaping eleven texts on each render is avoided by keeping one width per language. A change
    // of language finds no entry and is measured once; going back to the earlier one reuses its
    // width.
    static std::map<std::string, double> by_language;
    const std::string language = current_language();
    if (auto known = by_language.find(language); known != by_language.end()) return known->second;
    qui::ResolvedTextStyle style;
    style.font_family = QStringLiteral("Google Sans Flex");  // the window's
    style.font_size = kLabelSize;
    style.font_weight = 380;
    // The starting value is the minimum, so a language with short labels still gets 92. Widths are
    // rounded up, because a column of 100 px for a text of 100.2 px would be too narrow: it
    // becomes 101.
    double widest = 92;
    for (const char* label : kRowLabels)
        widest = std::max(widest, std::ceil(qui::ShapedText::shape(q(tr(label)), style, {}, {}).size().width()));
    return by_language[language] = widest;
}

// Takes the label as its untranslated key and translates it here, as label_column_width does when
// measuring. The label keeps its fixed width; the control takes the remaining space and, with a
// minimum width of 0, can shrink below its content in a narrow column.
qui::AnyElement filter_row(double label_width, const char* label, qui::AnyElement control) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .gap(8)
                                 .min_h(32)
                                 .flex_shrink_0()
                                 .child(qui::text(q(tr(label)))
                                            .w(label_width)
                                            .flex_shrink_0()
                                            .whitespace_nowrap()
                                            .text_size(kLabelSize)
                                            .text_color(theme.text_secondary))
                                 .child(qui::div().flex().flex_1().min_w(0).child(std::move(control))));
}

std::vector<qui::AnyElement> period_filter_menu(ViewRef<MailboxState> ref, FilterPeriod shown,
                                                const DropdownStateHandle& dropdown, qui::Window& window) {
    std::vector<qui::AnyElement> items;
    for (std::size_t i = 0; i < kPeriods.size(); ++i) {
        const FilterPeriod period = kPeriods[i].first;
        // Separators before these two periods split the menu into three groups: no limit, the five
        // recent spans and the two "older than" choices.
        if (period == FilterPeriod::today || period == FilterPeriod::olderThanMonth)
            items.push_back(qui::into_element(menu_separator()));
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = std::string("filter-period-") + kPeriodNames[i];
        item.label = q(tr(kPeriods[i].second));
        item.selected = period == shown;
        // The period is captured by value, since the loop variable is gone when the item is
        // clicked. The ViewRef is copied for the same reason.
        item.on_click = [ref, period](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { set_filter_period(m, s, period); });
        };
        items.push_back(item.render(window));
    }
    return items;
}

qui::AnyElement dropdown_control(Dropdown dropdown, qui::Window& window) {
    dropdown.menu_width = 240;
    return dropdown.render(window);
}

qui::AnyElement solo_pills(const ViewRef<MailboxState>& ref, const MessageFilter& f, qui::Window& window) {
    struct PillSpec {
        const char* label;
        const char* id;
        const char* icon;
        bool active;
        // The toggles share this signature, so a plain function pointer is enough to give each
        // pill its operation. They take the mailbox first, while the ref callback receives the
        // shell first.
        void (*run)(MailboxState&, Shell&);
    };
    const std::array<PillSpec, 3> specs{{
        {"Contrassegnati", "filter-flagged", "flag", f.flagged, toggle_filter_flagged},
        {"Allegati", "filter-attachments-panel", "paperclip", f.attachments, toggle_filter_attachments},
        {"Senza risposta", "filter-unanswered", "arrowshape.turn.up.left", f.unanswered, toggle_filter_unanswered},
    }};
    qui::Div row = qui::div().flex().flex_row().flex_wrap().gap(6);
    for (const PillSpec& spec : specs) {
        FilterPill pill{spec.id, q(tr(spec.label))};
        pill.icon = spec.icon;
        pill.active = spec.active;
        // Copies the function pointer out of the spec, because the specs array lives only as long
        // as this call.
        pill.on_click = [ref, run = spec.run](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { run(m, s); });
        };
        std::move(row).child(pill.render(window));
    }
    return qui::into_element(std::move(row));
}

qui::AnyElement button_row(const ViewRef<MailboxState>& ref, const ListSource& source, const ShownCriteria& shown,
                           qui::Window& window) {
    // Accounts are not part of MessageFilter, so they are checked beside the count. A list
    // narrowed only by account is not empty and can still be reset or saved.
    const bool empty = active_criteria_count(shown.filter) == 0 && shown.accounts.empty();
    Button reset("filter-reset", ButtonVariant::Ghost, ButtonSize::Small);
    reset.label = q(tr("Azzera"));
    reset.disabled = empty;
    reset.handler = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, MailboxState& m) { reset_filter_criteria(m, s); });
    };
    qui::Div row = qui::div()
                       .flex()
                       .flex_row()
                       .flex_shrink_0()
                       .items_center()
                       .gap(6)
                       .child(accessible(reset.render(window), qui::AccessibleRole::Button, q(tr("Azzera"))))
                       .child(qui::div().flex_1());
    // A saved filter offers deletion, since its edits are stored as they are made and there is
    // nothing left to save. Other sources offer to save the view as a new filter.
    if (shown.saved) {
        Button remove("filter-delete", ButtonVariant::Ghost, ButtonSize::Small);
        remove.label = q(tr("Elimina filtro"));
        remove.icon = "trash";
        // For a saved filter source.text is the id handed to the confirmation. The click only
        // opens that sheet; nothing is deleted here.
        remove.handler = [ref, id = source.text](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState&) { s.open_sheet(SheetKind::confirmation(ConfirmKind::delete_filter(id))); });
        };
        std::move(row).child(accessible(remove.render(window), qui::AccessibleRole::Button, q(tr("Elimina filtro"))));
    } else {
        // A search and the flagged mailbox already narrow the list by themselves, so they can be
        // saved without further criteria. For a search with none set, "Azzera" is disabled and
        // "Salva filtro" enabled; for another mailbox without criteria both are disabled.
        const bool special = source.kind == ListSource::Kind::Search ||
                             (source.kind == ListSource::Kind::Mailbox && source.scope.kind == MailboxScope::Kind::Flagged);
        Button save("filter-save", ButtonVariant::Secondary, ButtonSize::Small);
        save.label = q(tr("Salva filtro"));
        save.icon = "plus";
        save.tooltip = q(tr("Aggiunge il filtro alla barra laterale"));
        save.disabled = empty && !special;
        // Keeps a copy of the source, so the view that gets saved is the one the button was drawn
        // for.
        save.handler = [ref, source](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, MailboxState& m) { save_view_as_filter(m, s, source); });
        };
        std::move(row).child(accessible(save.render(window), qui::AccessibleRole::Button, q(tr("Salva filtro"))));
    }
    return qui::into_element(std::move(row));
}

}  // namespace

qui::AnyElement render_filter_panel(Shell& shell, MailboxState& mailbox, const ListSource& source, qui::Window& window) {
    const Theme& theme = current_theme();
    const ShownCriteria shown = shown_criteria(shell, mailbox, source);
    // Null unless the source shows a saved filter. The pointer is used only during this render;
    // callbacks copy what they need from it, such as the folder.
    const SavedFilter* saved = shown_saved_filter(shell, source);
    // Refers into the local shown, which ends with this function, so the callbacks below must copy
    // single values and not capture f.
    const MessageFilter& f = shown.filter;
    const auto& inputs = mailbox.filter_inputs;
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const double label_width = label_column_width();
    auto row = [label_width](const char* label, qui::AnyElement control) {
        return filter_row(label_width, label, std::move(control));
    };
    // Captures by reference, which is enough because the rows are built before this function
    // returns. The field's value is the index into the inputs, so label and field must be paired
    // correctly at each call.
    auto input_row = [&](const char* label, FilterField field) {
        return row(label, qui::into_element(input_box(window, inputs[static_cast<std::size_t>(field)], 32)));
    };
    qui::Div panel = qui::div().flex().flex_col().flex_shrink_0().gap(10).p(12);
    if (saved) std::move(panel).child(input_row("Nome", FilterField::Name));
    std::move(panel)
        .child(input_row("Da", FilterField::From))
        .child(input_row("A", FilterField::To))
        .child(input_row("Oggetto", FilterField::Subject))
        .child(input_row("Con le parole", FilterField::Words))
        .child(input_row("Senza le parole", FilterField::Without));

    Dropdown period = new_dropdown("filter-period", q(tr(period_label(f.period))), "calendar", ButtonVariant::Secondary,
                                   ButtonSize::Small, f.period != FilterPeriod::any);
    // The period is copied so that the menu can mark the current choice when it is built later.
    period.menu = [ref, shown_period = f.period](const DropdownStateHandle& state, qui::Window& w) {
        return period_filter_menu(ref, shown_period, state, w);
    };
    std::move(panel).child(row("Periodo", dropdown_control(std::move(period), window)));

    const std::vector<MailLabel>& all_labels = shell.snapshot().labels;
    // A list that already shows one label gets no label row, and neither does a user who has no
    // labels to choose from.
    if (source.kind != ListSource::Kind::Label && !all_labels.empty()) {
        // Stays null when no label is chosen or when the chosen id is no longer among the labels.
        // In both cases the button reads "Tutte" and is passed as not set.
        const MailLabel* label = nullptr;
        for (const MailLabel& l : all_labels)
            if (f.label && l.id == *f.label) label = &l;
        Dropdown labels = new_dropdown("filter-label", label ? q(label->name) : q(tr("Tutte")), "tag",
                                       ButtonVariant::Secondary, ButtonSize::Small, label != nullptr);
        // Copies the list of labels, as the reference into the snapshot may be out of date by the
        // time the menu is opened.
        labels.menu = [ref, list = all_labels, chosen = f.label](const DropdownStateHandle& state, qui::Window& w) {
            return label_filter_menu(list, chosen, ref, state, w);
        };
        std::move(panel).child(row("Etichetta", dropdown_control(std::move(labels), window)));
    }
    // The folder is stored on the saved filter alone, and set_filter_folder ignores a call without
    // one, so the row is offered only here.
    if (saved) {
        Dropdown folder = new_dropdown("filter-folder", q(tr(folder_role_label(saved->folder))),
                                       folder_role_icon(saved->folder), ButtonVariant::Secondary, ButtonSize::Small, false);
        // folder_role_menu needs the shell and the mailbox, which are reached through ref, so the
        // items are collected in a local vector and returned after the callback. If the callback
        // does not run, the menu is empty.
        folder.menu = [ref, current = saved->folder](const DropdownStateHandle& state, qui::Window& w) {
            std::vector<qui::AnyElement> items;
            ref([&](Shell& s, MailboxState& m) { items = folder_role_menu(s, m, current, state, w); });
            return items;
        };
        std::move(panel).child(row("Cerca in", dropdown_control(std::move(folder), window)));
    }
    // Pairs each state with its text, so the control reports a FilterReadState directly and the
    // display order is independent of the enumerator values.
    const std::vector<std::pair<FilterReadState, QString>> read_options{{FilterReadState::any, q(tr("Tutte"))},
                                                                        {FilterReadState::unread, q(tr("Non lette"))},
                                                                        {FilterReadState::read, q(tr("Lette"))}};
    std::move(panel)
        .child(row("Stato", qui::into_element(segmented_control<FilterReadState>(
                                       "filter-read", f.read, read_options,
                                       [ref](const FilterReadState& value, qui::Window&) {
                                           ref([&](Shell& s, MailboxState& m) { set_filter_read(m, s, value); });
                                       }))))
        .child(row("Solo", solo_pills(ref, f, window)))
        .child(button_row(ref, source, shown, window));
    // In a short window the list column gives the panel a bounded height, and it scrolls.
    return qui::into_element(qui::div()
                                 .id("filter-panel")
                                 .flex()
                                 .flex_col()
                                 .min_h(0)
                                 .overflow_y_scroll()
                                 .rounded(16)
                                 .border(1)
                                 .border_color(theme.border)
                                 .bg(theme.surface_subtle)
                                 .child(std::move(panel)));
}

}  // namespace quillery
