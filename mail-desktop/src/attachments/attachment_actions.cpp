/*
 * Carries an attachment from a click in its menu to an open preview or a saved file. The menu
 * entries pass on a save_as flag, the fetch step turns it into a result holding either bytes or a
 * preview path, and the finish step chooses its branch from that result alone. Saving then
 * continues through the dialog's answer, a write on a separate thread and a return to the UI
 * thread. Errors from each stage reach the user through complain.
 */
#include "attachments/attachment_actions.h"

#include "attachments/attachment_file_name.h"
#include "attachments/attachment_save.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "engine/mail_transport.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "platform/user_folders.h"

#include <QString>

#include <memory>

namespace quillery {

namespace {

namespace fs = std::filesystem;

DropdownItem menu_entry(bool save_as, const DropdownStateHandle& dropdown,
                        const std::function<void(bool save_as)>& choose) {
    DropdownItem item;
    item.dropdown_state = dropdown;
    // Captures choose by value: the reference belongs to the caller and may be gone by the time
    // the entry is clicked.
    item.on_click = [choose, save_as](const qui::ClickEvent&, qui::Window&) { choose(save_as); };
    return item;
}

// The last component of a saved path as text, invalid characters replaced.
std::string shown_file_name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return utf8_well_formed(std::string(name.begin(), name.end()));
}

}  // namespace

std::string attachment_download_key(const MailMessage& message, const AttachmentInfo& attachment) {
    // The section keeps attachments of one message apart even when their file names are equal: id
    // "42" and section "2" give "42#2".
    return message.id + "#" + attachment.section;
}

std::vector<DropdownItem> attachment_menu_entries(bool common_type, const DropdownStateHandle& dropdown,
                                                  const std::function<void(bool save_as)>& choose) {
    DropdownItem preview = menu_entry(false, dropdown, choose);
    preview.id = "attachment-preview";
    preview.label = q(tr("Mostra anteprima"));
    preview.icon = "eye";
    preview.disabled = !common_type;
    if (!common_type) preview.description = q(tr("Non disponibile per questo tipo di file"));

    DropdownItem save = menu_entry(true, dropdown, choose);
    save.id = "attachment-save";
    save.label = q(tr("Scarica"));
    save.icon = "square.and.arrow.down";

    std::vector<DropdownItem> items;
    items.push_back(std::move(preview));
    items.push_back(std::move(save));
    return items;
}

Result<DownloadedAttachment> fetch_downloaded_attachment(const MailArchive& store, MailTransport& transport,
                                                         const MailMessage& message, const AttachmentInfo& attachment,
                                                         bool save_as, const fs::path& previews,
                                                         const StoreAttachmentPreview& store_preview) {
    // Blocks until the transport answers, so this belongs on the job's thread.
    auto bytes = transport.fetch_attachment(store, message, attachment);
    if (!bytes) return fail(bytes.error());
    // Returns before the preview store is touched, so saving leaves no extra copy in the previews
    // folder.
    if (save_as) return DownloadedAttachment{std::move(*bytes), std::nullopt};
    // An empty std::function would throw when called, so a missing store becomes an ordinary error
    // here.
    if (!store_preview) return fail(attachment.filename + ": anteprima non disponibile");
    auto stored = store_preview(previews, attachment.filename, *bytes);
    if (!stored) return fail(stored.error());
    return DownloadedAttachment{{}, std::move(*stored)};
}

void finish_attachment_download(const AttachmentServices& services, const std::string& file_name,
                                Result<DownloadedAttachment> result) {
    // The branch depends on whether preview is set, not on bytes being empty, so an attachment of
    // zero bytes still reaches the save dialog.
    if (!result) {
        services.complain(tr("Download dell'allegato non riuscito") + ": " + tr_error(result.error()));
    } else if (result->preview) {
        if (services.open_with_desktop) services.open_with_desktop(result->preview->string());
    } else {
        prompt_attachment_save_path(services, file_name, std::move(result->bytes));
    }
}

void prompt_attachment_save_path(const AttachmentServices& services, const std::string& file_name, std::string bytes) {
    if (!services.ask_save_path) return;
    const std::string suggested(unicode::trim(suggested_file_name(file_name)));
    // std::function copies its callable, so the lambdas share one immutable buffer instead of
    // duplicating the attachment. It lives until the last of them, in the dialog or on the write
    // thread, is destroyed.
    auto shared_bytes = std::make_shared<const std::string>(std::move(bytes));
    services.ask_save_path(file_dialog_start_folder(), suggested, [services, shared_bytes](SavePathAnswer answer) {
        if (const Error* error = std::get_if<Error>(&answer)) {
            finish_attachment_save(services, fail(*error));
            return;
        }
        const fs::path* chosen = std::get_if<fs::path>(&answer);
        if (!chosen) return;  // cancelled: nothing is written and nothing is said
        // The write leaves the UI thread so that a slow disk does not freeze the window. The path
        // is copied because answer ends with this callback.
        services.executor.thread("quillery-save", [services, path = *chosen, shared_bytes] {
            Result<void> written = write_saved_attachment(path, *shared_bytes);
            // The write's result carries no path, so success is rebuilt around the chosen one,
            // which the final message needs.
            Result<fs::path> outcome = written ? Result<fs::path>(path) : Result<fs::path>(fail(written.error()));
            services.executor.to_ui([services, outcome = std::move(outcome)] { finish_attachment_save(services, outcome); });
        });
    });
}

void finish_attachment_save(const AttachmentServices& services, const Result<fs::path>& result) {
    if (!result) {
        services.complain(tr("Impossibile salvare l'allegato") + ": " + tr_error(result.error()));
        return;
    }
    // Just the last component is shown: "/home/u/Downloads/a.pdf" is reported as "a.pdf".
    services.say(tr_args("Allegato salvato: %@", {shown_file_name(*result)}));
}

}  // namespace quillery
