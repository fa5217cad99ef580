/*
 * Switches the reading pane to a newly selected message and runs the work that follows.
 * sync_reader_selection resets the state tied to the old message at once and posts the rest to the
 * UI executor, where on_message_opened marks the message read and starts the body job. Sets of
 * requested ids keep a job from starting twice, while open_message_id and open_generation let late
 * callbacks see that the user has moved on. Inline images take a separate route: their fetch needs
 * a fetched body, and the result is stored under its message id whichever message is open by then.
 */
#include "reader/message_opening.h"

#include "reader/reader_state.h"
#include "core/ascii.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "reader/summary.h"
#include "shell/shell.h"

namespace quillery {

namespace {

bool mentions_content_ids(const std::optional<std::string>& html) {
    if (!html || html->size() < 4) return false;
    return ascii::to_lower(*html).find("cid:") != std::string::npos;
}

// The sections kept are those of parts the HTML refers to, so only pictures
// drawn in the body leave the attachment list.
SharedInlineImages collect_inline_images(std::vector<InlineImage> images, const std::string& lower_html) {
    auto collected = std::make_shared<MessageInlineImages>();
    for (InlineImage& image : images) {
        // Both sides are lower-cased, so "CID:Logo1" in the HTML matches the content id "logo1".
        // An image the HTML does not mention is still stored below, but its section is not
        // recorded.
        if (lower_html.find("cid:" + ascii::to_lower(image.content_id)) != std::string::npos)
            collected->sections.insert(image.section);
        collected->by_content_id[image.content_id] = std::move(image.data);
    }
    return collected;
}

}  // namespace

void sync_reader_selection(ReaderPaneState& reader, Shell& shell, const std::optional<MailMessage>& message) {
    const std::optional<std::string> id = message ? std::optional(message->id) : std::nullopt;
    // The resets below must run only on a real change: at every render they would withdraw the
    // permission for remote images and drop the document just made.
    if (id == reader.open_message_id) return;
    clear_document_cache(reader);
    reader.open_message_id = id;
    reader.show_remote_images = false;
    ++reader.open_generation;
    drop_summary(reader);
    if (!message) return;
    use_demo_summary(reader.demo_summary, reader, message->id);
    // The task gets its own copy of the message, since the caller's reference need not last until
    // it runs.
    shell.shell_executor().to_ui([ref = view_ref(shell, reader), copy = *message] {
        ref([&](Shell& self, ReaderPaneState& state) { on_message_opened(state, self, copy); });
    });
}

void on_message_opened(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    // Between the posting and this call the user may have selected another message or the message
    // may have been hidden; then it is neither marked nor fetched.
    if (reader.open_message_id != message.id || shell.hidden_message_ids().contains(message.id)) return;
    mark_opened_message_read(reader, shell, message);
    load_message_body(reader, shell, message);
}

void mark_opened_message_read(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    const std::int32_t delay = shell.user_preferences().mark_read_delay;
    // A negative delay turns marking off, zero marks at once, and a positive one waits that many
    // seconds.
    if (delay < 0 || message.isSeen) return;
    if (delay == 0) {
        shell.set_message_flag({message.id}, FlagColumn::seen, true);
        return;
    }
    shell.shell_executor().after(std::chrono::seconds(delay),
                                 [ref = view_ref(shell, reader), id = message.id, generation = reader.open_generation] {
                                     ref([&](Shell& self, ReaderPaneState& state) {
                                         // The id alone is not enough. If A opens at generation 5,
                                         // B makes it 6 and a return to A makes it 7, the first
                                         // timer still holds 5 and stops, and the second visit
                                         // waits its full delay.
                                         if (state.open_generation != generation || state.open_message_id != id) return;
                                         self.set_message_flag({id}, FlagColumn::seen, true);
                                     });
                                 });
}

void load_message_body(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    if (message.bodyFetched || shell.demo_mode()) return;
    if (!reader.body_requested.insert(message.id).second) return;
    reader.body_loading_id = message.id;
    shell.run_job<Result<MailMessage>>(
        tr("Caricamento del messaggio…"),
        [message](const MailArchive& store, MailTransport& transport) {
            return transport.fetch_message_body(store, message);
        },
        [&reader](Shell& self, Result<MailMessage> result) { finish_body_load(reader, self, result); });
}

// The job's status line is already cleared when its result comes.
void finish_body_load(ReaderPaneState& reader, Shell& shell, const Result<MailMessage>& result) {
    // The spinner ends on success and failure alike; the message inside a successful result is not
    // used here.
    reader.body_loading_id.reset();
    if (!result)
        shell.show_toast(tr("Impossibile scaricare il messaggio") + ": " + tr_error(result.error()), ToastKind::Error);
}

void start_inline_image_fetch(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    // These checks come before the id is added to the requested set, so a message whose body is
    // not fetched yet is not used up and can start its fetch at a later call.
    if (shell.demo_mode() || !message.bodyFetched || reader.inline_images.contains(message.id)) return;
    if (!mentions_content_ids(message.htmlBody)) return;
    if (!reader.inline_images_requested.insert(message.id).second) return;
    shell.run_job<Result<SharedInlineImages>>(
        tr("Caricamento delle immagini…"),
        [message, lower_html = ascii::to_lower(*message.htmlBody)](const MailArchive& store,
                                                                    MailTransport& transport) -> Result<SharedInlineImages> {
            auto images = transport.fetch_inline_images(store, message);
            if (!images) return fail(images.error());
            return collect_inline_images(std::move(*images), lower_html);
        },
        [&reader, id = message.id](Shell& self, Result<SharedInlineImages> result) {
            // A failure shows nothing to the user, and the id stays in the requested set, so the
            // next call does not try again.
            if (!result) return;
            store_inline_images(reader, self, id, std::move(*result));
        });
}

void store_inline_images(ReaderPaneState& reader, Shell& shell, const std::string& message_id,
                         SharedInlineImages images) {
    remember_inline_images(reader, message_id, std::move(images));
    shell.redraw();
}

}  // namespace quillery
