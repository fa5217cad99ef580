// What an attachment chip's menu does: "Mostra anteprima" downloads the
// attachment, stores a private copy and opens it with the desktop's opener;
// "Scarica" downloads it and asks where to keep it. The reader starts the
// download through the shell's job queue and hands the steps after it what
// they need of the desktop; the save dialog and the write come after the
// download has ended.
#pragma once

#include "core/error.h"
#include "models/message.h"
#include "platform/save_dialog.h"
#include "platform/shell_executor.h"
#include "ui/dropdown.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

class MailArchive;
class MailTransport;

// What the download job hands back: the bytes to save, or the stored
// preview's path (the bytes are released then).
struct DownloadedAttachment {
    std::string bytes;
    std::optional<std::filesystem::path> preview;
};

// Writes fetched bytes as a preview file in a folder; runs on the job's thread.
using StoreAttachmentPreview = std::function<Result<std::filesystem::path>(
    const std::filesystem::path& folder, const std::string& name, const std::string& bytes)>;

// What the steps after a download need of the window and the desktop. Every
// callback does nothing once the window is gone; the desktop's are empty
// where the desktop offers none.
struct AttachmentServices {
    std::function<void(std::string text)> say;
    std::function<void(std::string text)> complain;
    std::function<void(const std::string& path)> open_with_desktop;
    std::function<void(const std::filesystem::path& start_folder, const std::string& suggested_name,
                       std::function<void(SavePathAnswer)> answer)>
        ask_save_path;
    ShellExecutor executor;
};

// Which attachment is downloading, as the reader keeps it.
std::string attachment_download_key(const MailMessage& message, const AttachmentInfo& attachment);

// The menu entries, in order: preview (enabled only when common_type, that is
// is_common_attachment_type of the file name) and save. A click closes the
// dropdown and calls choose with whether the attachment is to be saved.
std::vector<DropdownItem> attachment_menu_entries(bool common_type, const DropdownStateHandle& dropdown,
                                                  const std::function<void(bool save_as)>& choose);

// The download job's body: fetches the attachment and, for a preview, stores
// it under previews through store_preview (none: no preview is possible).
Result<DownloadedAttachment> fetch_downloaded_attachment(const MailArchive& store, MailTransport& transport,
                                                         const MailMessage& message, const AttachmentInfo& attachment,
                                                         bool save_as, const std::filesystem::path& previews,
                                                         const StoreAttachmentPreview& store_preview);

// The completion of the download job, on the UI thread: the error, the
// preview opened, or the save dialog.
void finish_attachment_download(const AttachmentServices& services, const std::string& file_name,
                                Result<DownloadedAttachment> result);

// Opens the save dialog in the Downloads folder with the suggested name; the
// chosen path is written on a thread of its own.
void prompt_attachment_save_path(const AttachmentServices& services, const std::string& file_name, std::string bytes);

// The answer of that write: a message naming the saved file, or the error.
void finish_attachment_save(const AttachmentServices& services, const Result<std::filesystem::path>& result);

}  // namespace quillery
