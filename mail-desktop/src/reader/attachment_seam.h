// What the attachment list asks of the attachment actions: whether a name may
// be previewed, whether a chip is busy, and the entries of its menu.
#pragma once

#include "models/message.h"
#include "qui/element.h"
#include "ui/dropdown.h"

#include <memory>
#include <vector>

namespace quillery {

class MailApp;

bool previewable_attachment(const std::string& file_name);
bool attachment_busy(const MailApp& app, const MailMessage& message, const AttachmentInfo& attachment);
std::vector<qui::AnyElement> attachment_menu_rows(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                                  const AttachmentInfo& attachment, bool common_type,
                                                  const DropdownStateHandle& dropdown, qui::Window& window);

}  // namespace quillery
