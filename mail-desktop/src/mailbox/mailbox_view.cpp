#include "mailbox/mailbox_view.h"

#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mailbox/bulk_panel.h"
#include "mailbox/list_column.h"
#include "mailbox/list_query.h"
#include "mailbox/listed_label_menu.h"
#include "mailbox/message_menu.h"
#include "mailbox/panes.h"
#include "qui/window.h"
#include "reader/message_opening.h"
#include "reader/reading_pane.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/page_blocks.h"

#include <algorithm>

namespace quillery {

namespace {

qui::AnyElement nothing_selected() {
    return qui::into_element(qui::div().id("reader-empty").flex().flex_col().size_full().justify_center().child(
        empty_state("envelope.open", q(tr("Nessun messaggio selezionato")),
                    q(tr("Scegli un messaggio dall'elenco per leggerlo qui.")))));
}

}  // namespace

std::optional<ListSource> list_source_for(const Shell& shell) {
    const Section& section = shell.shown_section();
    if (section.kind == Section::Kind::Settings) return std::nullopt;
    if (std::string text = shell.search_text(); !text.empty()) return ListSource::search(std::move(text));
    switch (section.kind) {
        case Section::Kind::Mailbox: return ListSource::mailbox(section.scope);
        case Section::Kind::Account: return ListSource::with_id(ListSource::Kind::Account, section.id);
        case Section::Kind::Folder: return ListSource::with_id(ListSource::Kind::Folder, section.id);
        case Section::Kind::Filter: return ListSource::with_id(ListSource::Kind::Filter, section.id);
        case Section::Kind::Label: return ListSource::with_id(ListSource::Kind::Label, section.id);
        default: return std::nullopt;
    }
}

double list_column_width(const Shell& shell, double window_width) {
    const Preferences& preferences = shell.user_preferences();
    return std::clamp<double>(preferences.list_width, 300, largest_list_width(window_width, preferences.sidebar_width));
}

qui::AnyElement render_mailbox(Shell& shell, MailboxState& mailbox, ReaderPaneState& reader, LabelEditor& label_editor,
                               const TextInputHandle& search_input, const ListSource& source, qui::Window& window) {
    const Theme& theme = current_theme();
    refresh_list_query(mailbox, shell, source);
    reveal_pending_message(mailbox);
    const std::shared_ptr<const MailboxListModel> model = mailbox.list_model;
    const auto& selected = mailbox.selection.selected_ids;
    std::optional<MailMessage> single;
    if (selected.size() == 1)
        if (const MailMessage* found = model->find(*selected.begin())) single = *found;
    sync_reader_selection(reader, shell, single);

    qui::AnyElement pane;
    if (selected.size() >= 2) pane = render_bulk_panel(shell, mailbox, label_editor, window);
    else if (single)
        pane = render_reading_pane(shell, reader, label_editor, *single,
                                   [&mailbox, id = single->id] { return listed_labels(*mailbox.list_model, id); }, window);
    else pane = nothing_selected();

    const double width = list_column_width(shell, window.size().width());
    qui::Div view = qui::div()
                        .id("mailbox-view")
                        .flex()
                        .flex_row()
                        .relative()
                        .size_full()
                        .child(render_list_column(shell, mailbox, search_input, source, model, width, window))
                        .child(qui::div().flex_shrink_0().w(1).h_full().bg(theme.border))
                        .child(qui::div()
                                   .id("mailbox-pane")
                                   .flex()
                                   .flex_col()
                                   .flex_1()
                                   .min_w(0)
                                   .h_full()
                                   .bg(theme.surface)
                                   .child(std::move(pane)))
                        .child(render_resize_handle(shell, mailbox, Pane::List, width));
    listen_for_pane_drag(shell, mailbox, view, Pane::List);
    if (mailbox.message_menu) std::move(view).child(render_message_menu(shell, mailbox, label_editor, window));
    return qui::into_element(std::move(view));
}

}  // namespace quillery
