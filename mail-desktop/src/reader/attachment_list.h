// The message's attachments under the header, as a scrolling row of chips,
// each opening the attachment's menu; pictures drawn in the body are left out.
// The menu's actions run on the shell: one attachment downloads at a time,
// through its job queue.
#pragma once

#include "models/message.h"
#include "qui/element.h"
#include "ui/dropdown.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct ReaderPaneState;

// "999 byte", "1 KB", "1,3 MB" (a point in en, ja and zh-Hans), units of 1000.
std::optional<std::string> attachment_size_label(std::optional<std::int64_t> size, const std::string& language);

// None when no attachment is listed.
qui::AnyElement render_attachment_list(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                       qui::Window& window);

// The chip's menu entries (see attachment_menu_entries); each holds copies of
// the message and the attachment and a weak handle to the shell.
std::vector<DropdownItem> attachment_menu(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                          const AttachmentInfo& attachment, bool common_type,
                                          const DropdownStateHandle& dropdown);

// Whether this attachment's chip shows as busy.
bool is_downloading(const ReaderPaneState& reader, const MailMessage& message, const AttachmentInfo& attachment);

// Starts the download; ignored while another attachment downloads, and only a
// toast in demo mode (no server is ever contacted there).
void download_attachment(ReaderPaneState& reader, Shell& shell, const MailMessage& message,
                         const AttachmentInfo& attachment, bool save_as);

}  // namespace quillery
