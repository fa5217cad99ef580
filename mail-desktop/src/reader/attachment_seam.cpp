/*
 * Links the attachment list to the attachment actions: each function passes its arguments on to
 * one of them, and the menu entries are also rendered for the given window.
 */
#include "reader/attachment_seam.h"

#include "attachments/attachment_actions.h"
#include "attachments/attachment_file_name.h"

namespace quillery {

// Goes by the file name alone; the content is not looked at.
bool previewable_attachment(const std::string& file_name) { return is_common_attachment_type(file_name); }

bool attachment_busy(const MailApp& app, const MailMessage& message, const AttachmentInfo& attachment) {
    return is_downloading(app, message, attachment);
}

std::vector<qui::AnyElement> attachment_menu_rows(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                                  const AttachmentInfo& attachment, bool common_type,
                                                  const DropdownStateHandle& dropdown, qui::Window& window) {
    std::vector<qui::AnyElement> rows;
    // Rows keep the order in which the actions return the entries.
    for (DropdownItem& item : attachment_menu(app, message, attachment, common_type, dropdown))
        rows.push_back(item.render(window));
    return rows;
}

}  // namespace quillery
