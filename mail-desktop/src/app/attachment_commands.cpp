// Opening an attachment through a preview file, and answering the selected message.
#include "app/mail_app.h"
#include "i18n/translator.h"

#include <algorithm>

namespace quillery {

void MailApp::open_attachment(const MailMessage& message, const AttachmentInfo& attachment) {
    if (is_demo || !hooks.open_attachment_file) return;
    reader.downloading_attachment = message.id + "#" + attachment.section;
    const std::filesystem::path folder = paths.data_dir / "Previews";
    auto write_preview = hooks.open_attachment_file;
    run_job<Result<std::filesystem::path>>(
        tr_args("Scarico %@…", {attachment.filename}),
        [message, attachment, folder, write_preview](const MailArchive& s,
                                                     MailTransport& t) -> Result<std::filesystem::path> {
            auto bytes = t.fetch_attachment(s, message, attachment);
            if (!bytes) return fail(bytes.error());
            return write_preview(folder, attachment.filename, *bytes);
        },
        [](MailApp& app, Result<std::filesystem::path> result) {
            app.reader.downloading_attachment.reset();
            if (!result) {
                app.show_toast(tr("Download dell'allegato non riuscito") + ": " + result.error().full(),
                               ToastKind::Error);
                return;
            }
            if (app.hooks.open_with_desktop) app.hooks.open_with_desktop(result->string());
        });
}

void MailApp::reply_to_selected(ComposerKind kind) {
    if (!section.is_mail_list() && search_text().empty()) return;
    const std::vector<std::string> selected = selected_message_ids(mailbox);
    if (selected.size() != 1) return;
    const auto it = std::find_if(mailbox.shown.begin(), mailbox.shown.end(),
                                 [&](const MailMessage& m) { return m.id == selected.front(); });
    if (it == mailbox.shown.end()) return;
    open_reply_composer(kind, *it);
}

void MailApp::open_reply_composer(ComposerKind kind, const MailMessage& message) {
    ComposerRequest request;
    request.kind = kind;
    request.message_id = message.id;
    request.account_id = message.accountId;
    open_composer_window(request);
}

void MailApp::open_composer_window(const ComposerRequest& request) {
    if (hooks.open_composer) hooks.open_composer(*this, request);
}

}  // namespace quillery
