#include "mailbox/mailbox_view.h"

#include "app/mail_app.h"
#include "i18n/translator.h"
#include "mailbox/bulk_panel.h"
#include "mailbox/date_labels.h"
#include "mailbox/list_column.h"
#include "mailbox/list_query.h"
#include "mailbox/message_menu.h"
#include "mailbox/message_rows.h"
#include "mailbox/panes.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "ui/page_blocks.h"

#include <algorithm>

namespace quillery {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

void schedule_mark_read(MailApp& app, const MailMessage& message) {
    const std::int32_t delay = app.preferences.mark_read_delay;
    if (delay < 0 || message.isSeen) return;
    if (delay == 0) {
        app.set_message_flag({message.id}, FlagColumn::seen, true);
        return;
    }
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    const std::string id = message.id;
    app.executor.after(std::chrono::seconds(delay), [weak, id] {
        auto self = weak.lock();
        if (!self || self->reader.open_message_id != id) return;
        self->set_message_flag({id}, FlagColumn::seen, true);
    });
}

// After the frame: the reader still shows the message and no move took it away.
void on_message_opened(MailApp& app, const MailMessage& message) {
    if (app.reader.open_message_id != message.id || app.hidden_ids.contains(message.id)) return;
    schedule_mark_read(app, message);
}

// Stands in for the reading pane until the reader's own view replaces it.
qui::AnyElement reader_placeholder(const MailMessage& message) {
    const Theme& theme = current_theme();
    const MailAddress sender = message_sender(message);
    const QString who = q(sender.name && !sender.name->empty() ? *sender.name + " <" + sender.address + ">" : sender.address);
    return qui::into_element(qui::div()
                                 .id("reader-placeholder")
                                 .flex()
                                 .flex_col()
                                 .gap(8)
                                 .size_full()
                                 .pt(56)
                                 .px(32)
                                 .child(qui::text(subject_text(message.subject)).text_size(21).font_weight(560).text_color(theme.text))
                                 .child(qui::text(who).text_size(13).truncate().text_color(theme.text_secondary))
                                 .child(qui::text(q(reader_date_label(message.date))).text_size(12).text_color(theme.text_muted))
                                 .child(qui::text(q(message.snippet)).pt(12).text_size(14).text_color(theme.text_secondary)));
}

qui::AnyElement nothing_selected() {
    return qui::into_element(qui::div().id("reader-empty").flex().flex_col().size_full().justify_center().child(
        empty_state("envelope.open", q(tr("Nessun messaggio selezionato")),
                    q(tr("Scegli un messaggio dall'elenco per leggerlo qui.")))));
}

}  // namespace

std::optional<ListSource> list_source_for(const MailApp& app) {
    const Section& section = app.section;
    if (section.kind == Section::Kind::Settings) return std::nullopt;
    if (std::string text = app.search_text(); !text.empty()) return ListSource::search(std::move(text));
    switch (section.kind) {
        case Section::Kind::Mailbox: return ListSource::mailbox(section.scope);
        case Section::Kind::Account: return ListSource::with_id(ListSource::Kind::Account, section.id);
        case Section::Kind::Folder: return ListSource::with_id(ListSource::Kind::Folder, section.id);
        case Section::Kind::Filter: return ListSource::with_id(ListSource::Kind::Filter, section.id);
        case Section::Kind::Label: return ListSource::with_id(ListSource::Kind::Label, section.id);
        default: return std::nullopt;
    }
}

double list_column_width(const MailApp& app, double window_width) {
    const double sidebar = std::clamp<double>(app.preferences.sidebar_width, 220, 360);
    const double most = std::clamp(window_width - sidebar - 420, 300.0, 640.0);
    return std::clamp<double>(app.preferences.list_width, 300, most);
}

void sync_reader_message(MailApp& app, const std::optional<MailMessage>& message) {
    const std::optional<std::string> id = message ? std::optional(message->id) : std::nullopt;
    if (id == app.reader.open_message_id) return;
    app.reader.open_message_id = id;
    app.reader.loading_body_id.reset();
    ++app.reader.generation;
    if (!message) return;
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    app.executor.to_ui([weak, copy = *message] {
        if (auto self = weak.lock()) on_message_opened(*self, copy);
    });
}

qui::AnyElement render_mailbox(const std::shared_ptr<MailApp>& app, const ListSource& source, qui::Window& window) {
    const Theme& theme = current_theme();
    refresh_list_query(*app, source);
    reveal_pending_message(*app);
    const std::shared_ptr<const MailboxListModel> model = app->mailbox.list_model;
    const auto& selected = app->mailbox.selection.selected_ids;
    std::optional<MailMessage> single;
    if (selected.size() == 1)
        if (const MailMessage* found = model->find(*selected.begin())) single = *found;
    sync_reader_message(*app, single);

    qui::AnyElement pane;
    if (selected.size() >= 2) pane = render_bulk_panel(app, window);
    else if (single) pane = reader_placeholder(*single);
    else pane = nothing_selected();

    const double width = list_column_width(*app, window.size().width());
    qui::Div view = qui::div()
                        .id("mailbox-view")
                        .flex()
                        .flex_row()
                        .relative()
                        .size_full()
                        .child(render_list_column(app, source, model, width, window))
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
                        .child(render_resize_handle(app, Pane::List, width));
    listen_for_pane_drag(app, view, Pane::List);
    if (app->mailbox.message_menu) std::move(view).child(render_message_menu(app, window));
    return qui::into_element(std::move(view));
}

}  // namespace quillery
