// What an attachment chip's menu does: "Mostra anteprima" downloads the
// attachment, stores a private copy and opens it with the desktop's opener;
// "Scarica" downloads it and asks where to keep it. One attachment downloads
// at a time, through the shell's job queue; the save dialog and the write
// come after the download has ended.
#pragma once

#include "core/error.h"
#include "models/message.h"
#include "ui/dropdown.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

class MailApp;

// What the download job hands back: the bytes to save, or the stored
// preview's path (the bytes are released then).
struct DownloadedAttachment {
    std::string bytes;
    std::optional<std::filesystem::path> preview;
};

// The menu entries, in order: preview (enabled only when common_type, that is
// is_common_attachment_type of the file name) and save. Each holds copies of
// the message and the attachment and a weak handle to the app; the dropdown
// closes when one is clicked.
std::vector<DropdownItem> attachment_menu(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                          const AttachmentInfo& attachment, bool common_type,
                                          const DropdownStateHandle& dropdown);

// Whether this attachment's chip shows as busy.
bool is_downloading(const MailApp& app, const MailMessage& message, const AttachmentInfo& attachment);

// Starts the download; ignored while another attachment downloads, and only a
// toast in demo mode (no server is ever contacted there).
void download_attachment(MailApp& app, const MailMessage& message, const AttachmentInfo& attachment, bool save_as);

// The completion of the download job, on the UI thread.
void finish_attachment_download(MailApp& app, const std::string& file_name, Result<DownloadedAttachment> result);

// Opens the save dialog in the Downloads folder with the suggested name; the
// chosen path is written on a thread of its own.
void prompt_attachment_save_path(MailApp& app, const std::string& file_name, std::string bytes);

// The answer of that write: a toast naming the saved file, or the error.
void finish_attachment_save(MailApp& app, const Result<std::filesystem::path>& result);

}  // namespace quillery
