#include "reader/attachment_seam.h"

#include "app/mail_app.h"
#include "i18n/translator.h"
#include "platform/attachment_file_name.h"

namespace quillery {

bool previewable_attachment(const std::string& file_name) { return is_common_attachment_type(file_name); }

bool attachment_busy(const MailApp& app, const MailMessage& message, const AttachmentInfo& attachment) {
    return app.reader.downloading_attachment == message.id + "#" + attachment.section;
}

std::vector<qui::AnyElement> attachment_menu_rows(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                                  const AttachmentInfo& attachment, bool common_type,
                                                  const DropdownStateHandle& dropdown, qui::Window& window) {
    std::weak_ptr<MailApp> weak = app;
    DropdownItem preview;
    preview.dropdown_state = dropdown;
    preview.id = "attachment-preview";
    preview.icon = "eye";
    preview.label = QString::fromStdString(tr("Mostra anteprima"));
    preview.disabled = !common_type;
    if (!common_type) preview.description = QString::fromStdString(tr("Non disponibile per questo tipo di file"));
    else
        preview.on_click = [weak, message, attachment](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->open_attachment(message, attachment);
        };
    DropdownItem save;
    save.dropdown_state = dropdown;
    save.id = "attachment-save";
    save.icon = "square.and.arrow.down";
    save.label = QString::fromStdString(tr("Scarica"));
    save.on_click = [weak, message, attachment](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) self->open_attachment(message, attachment);
    };
    std::vector<qui::AnyElement> rows;
    rows.push_back(preview.render(window));
    rows.push_back(save.render(window));
    return rows;
}

}  // namespace quillery
