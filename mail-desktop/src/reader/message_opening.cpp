#include "reader/message_opening.h"

#include "app/mail_app.h"
#include "reader/reader_state.h"
#include "core/ascii.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "reader/summary.h"

namespace quillery {

namespace {

std::weak_ptr<MailApp> weak_app(MailApp& app) { return std::static_pointer_cast<MailApp>(app.shared_from_this()); }

bool mentions_content_ids(const std::optional<std::string>& html) {
    if (!html || html->size() < 4) return false;
    return ascii::to_lower(*html).find("cid:") != std::string::npos;
}

// The sections kept are those of parts the HTML refers to, so only pictures
// drawn in the body leave the attachment list.
SharedInlineImages collect_inline_images(std::vector<InlineImage> images, const std::string& lower_html) {
    auto collected = std::make_shared<MessageInlineImages>();
    for (InlineImage& image : images) {
        if (lower_html.find("cid:" + ascii::to_lower(image.content_id)) != std::string::npos)
            collected->sections.insert(image.section);
        collected->by_content_id[image.content_id] = std::move(image.data);
    }
    return collected;
}

}  // namespace

void sync_reader_selection(MailApp& app, const std::optional<MailMessage>& message) {
    ReaderPaneState& reader = app.reader;
    const std::optional<std::string> id = message ? std::optional(message->id) : std::nullopt;
    if (id == reader.open_message_id) return;
    clear_document_cache(reader);
    reader.open_message_id = id;
    reader.show_remote_images = false;
    ++reader.open_generation;
    drop_summary(reader);
    if (!message) return;
    use_demo_summary(reader.demo_summary, reader, message->id);
    app.executor.to_ui([weak = weak_app(app), copy = *message] {
        if (auto self = weak.lock()) on_message_opened(*self, copy);
    });
}

void on_message_opened(MailApp& app, const MailMessage& message) {
    if (app.reader.open_message_id != message.id || app.hidden_ids.contains(message.id)) return;
    mark_opened_message_read(app, message);
    load_message_body(app, message);
}

void mark_opened_message_read(MailApp& app, const MailMessage& message) {
    const std::int32_t delay = app.preferences.mark_read_delay;
    if (delay < 0 || message.isSeen) return;
    if (delay == 0) {
        app.set_message_flag({message.id}, FlagColumn::seen, true);
        return;
    }
    app.executor.after(std::chrono::seconds(delay),
                       [weak = weak_app(app), id = message.id, generation = app.reader.open_generation] {
                           auto self = weak.lock();
                           if (!self || self->reader.open_generation != generation ||
                               self->reader.open_message_id != id)
                               return;
                           self->set_message_flag({id}, FlagColumn::seen, true);
                       });
}

void load_message_body(MailApp& app, const MailMessage& message) {
    if (message.bodyFetched || app.is_demo) return;
    if (!app.reader.body_requested.insert(message.id).second) return;
    app.reader.body_loading_id = message.id;
    app.run_job<Result<MailMessage>>(
        tr("Caricamento del messaggio…"),
        [message](const MailArchive& store, MailTransport& transport) {
            return transport.fetch_message_body(store, message);
        },
        [](MailApp& self, Result<MailMessage> result) { finish_body_load(self, result); });
}

void finish_body_load(MailApp& app, const Result<MailMessage>& result) {
    app.job_status.reset();
    app.reader.body_loading_id.reset();
    if (!result)
        app.show_toast(tr("Impossibile scaricare il messaggio") + ": " + tr_error(result.error()), ToastKind::Error);
}

void start_inline_image_fetch(MailApp& app, const MailMessage& message) {
    ReaderPaneState& reader = app.reader;
    if (app.is_demo || !message.bodyFetched || reader.inline_images.contains(message.id)) return;
    if (!mentions_content_ids(message.htmlBody)) return;
    if (!reader.inline_images_requested.insert(message.id).second) return;
    app.run_job<Result<SharedInlineImages>>(
        tr("Caricamento delle immagini…"),
        [message, lower_html = ascii::to_lower(*message.htmlBody)](const MailArchive& store,
                                                                    MailTransport& transport) -> Result<SharedInlineImages> {
            auto images = transport.fetch_inline_images(store, message);
            if (!images) return fail(images.error());
            return collect_inline_images(std::move(*images), lower_html);
        },
        [id = message.id](MailApp& self, Result<SharedInlineImages> result) {
            if (result) store_inline_images(self, id, std::move(*result));
        });
}

void store_inline_images(MailApp& app, const std::string& message_id, SharedInlineImages images) {
    remember_inline_images(app.reader, message_id, std::move(images));
    app.notify();
}

}  // namespace quillery
