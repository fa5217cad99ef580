#include "attachments/attachment_actions.h"

#include "app/mail_app.h"
#include "attachments/attachment_file_name.h"
#include "attachments/attachment_save.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "platform/user_folders.h"

#include <QString>

namespace quillery {

namespace {

namespace fs = std::filesystem;

std::string download_key(const MailMessage& message, const AttachmentInfo& attachment) {
    return message.id + "#" + attachment.section;
}

DropdownItem menu_entry(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                        const AttachmentInfo& attachment, bool save_as, const DropdownStateHandle& dropdown) {
    std::weak_ptr<MailApp> weak = app;
    DropdownItem item;
    item.dropdown_state = dropdown;
    item.on_click = [weak, message, attachment, save_as](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) download_attachment(*self, message, attachment, save_as);
    };
    return item;
}

// The last component of a saved path as text, invalid characters replaced.
std::string shown_file_name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return utf8_well_formed(std::string(name.begin(), name.end()));
}

}  // namespace

std::vector<DropdownItem> attachment_menu(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                          const AttachmentInfo& attachment, bool common_type,
                                          const DropdownStateHandle& dropdown) {
    DropdownItem preview = menu_entry(app, message, attachment, false, dropdown);
    preview.id = "attachment-preview";
    preview.label = q(tr("Mostra anteprima"));
    preview.icon = "eye";
    preview.disabled = !common_type;
    if (!common_type) preview.description = q(tr("Non disponibile per questo tipo di file"));

    DropdownItem save = menu_entry(app, message, attachment, true, dropdown);
    save.id = "attachment-save";
    save.label = q(tr("Scarica"));
    save.icon = "square.and.arrow.down";

    std::vector<DropdownItem> items;
    items.push_back(std::move(preview));
    items.push_back(std::move(save));
    return items;
}

bool is_downloading(const MailApp& app, const MailMessage& message, const AttachmentInfo& attachment) {
    return app.reader.downloading_attachment == download_key(message, attachment);
}

void download_attachment(MailApp& app, const MailMessage& message, const AttachmentInfo& attachment, bool save_as) {
    if (app.is_demo) {
        app.show_toast(tr("Nella demo gli allegati non si scaricano: nessuna connessione ai server."), ToastKind::Info);
        return;
    }
    if (app.reader.downloading_attachment) return;  // one at a time; the click is ignored
    app.reader.downloading_attachment = download_key(message, attachment);
    app.notify();

    const fs::path previews = app.paths.data_dir / "Previews";
    auto store_preview = app.hooks.open_attachment_file;
    app.run_job<Result<DownloadedAttachment>>(
        tr_args("Scarico %@…", {attachment.filename}),
        [message, attachment, save_as, previews, store_preview](const MailArchive& store,
                                                                MailTransport& transport) -> Result<DownloadedAttachment> {
            auto bytes = transport.fetch_attachment(store, message, attachment);
            if (!bytes) return fail(bytes.error());
            if (save_as) return DownloadedAttachment{std::move(*bytes), std::nullopt};
            if (!store_preview) return fail(attachment.filename + ": anteprima non disponibile");
            auto stored = store_preview(previews, attachment.filename, *bytes);
            if (!stored) return fail(stored.error());
            return DownloadedAttachment{{}, std::move(*stored)};
        },
        [file_name = attachment.filename](MailApp& self, Result<DownloadedAttachment> result) {
            finish_attachment_download(self, file_name, std::move(result));
        });
}

void finish_attachment_download(MailApp& app, const std::string& file_name, Result<DownloadedAttachment> result) {
    app.reader.downloading_attachment.reset();
    if (!result) {
        app.show_toast(tr("Download dell'allegato non riuscito") + ": " + tr_error(result.error()), ToastKind::Error);
    } else if (result->preview) {
        if (app.hooks.open_with_desktop) app.hooks.open_with_desktop(result->preview->string());
    } else {
        prompt_attachment_save_path(app, file_name, std::move(result->bytes));
    }
    app.notify();
}

void prompt_attachment_save_path(MailApp& app, const std::string& file_name, std::string bytes) {
    if (!app.hooks.ask_save_path) return;
    const std::string suggested(unicode::trim(suggested_file_name(file_name)));
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    auto shared_bytes = std::make_shared<const std::string>(std::move(bytes));
    app.hooks.ask_save_path(save_dialog_start_folder(), suggested, [weak, shared_bytes](SavePathAnswer answer) {
        auto self = weak.lock();
        if (!self) return;
        if (const Error* error = std::get_if<Error>(&answer)) {
            finish_attachment_save(*self, fail(*error));
            return;
        }
        const fs::path* chosen = std::get_if<fs::path>(&answer);
        if (!chosen) return;  // cancelled: nothing is written and nothing is said
        auto to_ui = self->executor.to_ui;
        self->executor.thread("quillery-save", [weak, to_ui, path = *chosen, shared_bytes] {
            Result<void> written = write_saved_attachment(path, *shared_bytes);
            Result<fs::path> outcome = written ? Result<fs::path>(path) : Result<fs::path>(fail(written.error()));
            to_ui([weak, outcome = std::move(outcome)] {
                if (auto owner = weak.lock()) finish_attachment_save(*owner, outcome);
            });
        });
    });
}

void finish_attachment_save(MailApp& app, const Result<fs::path>& result) {
    if (!result) {
        app.show_toast(tr("Impossibile salvare l'allegato") + ": " + tr_error(result.error()), ToastKind::Error);
        return;
    }
    app.show_toast(tr_args("Allegato salvato: %@", {shown_file_name(*result)}), ToastKind::Info);
}

}  // namespace quillery
