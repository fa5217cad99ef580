// What the shell asks of the desktop around it: notifications, the start
// entry, the opener of files and links, preview files of attachments and
// composer windows. The program start fills these with the
// platform's services; tests put their own in.
#pragma once

#include "shell/composer_request.h"
#include "core/error.h"
#include "platform/save_dialog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWindow;

namespace qui {
class Window;
}

namespace quillery {

class Shell;

// What to announce; the poster gives it its id.
struct DesktopNotification {
    std::string title;
    std::string body;
    bool sound = false;
};

struct DesktopHooks {
    std::function<void(const DesktopNotification&)> post_notification;
    // Creates (true) or removes (false) the launch-at-login entry.
    std::function<Result<void>(bool)> register_autostart;
    // Opens a file with the desktop's opener.
    std::function<void(const std::string&)> open_with_desktop;
    // Opens an http or https link in the browser.
    std::function<void(const std::string&)> open_web_link;
    // Hands a mailto: link to the desktop's mail program.
    std::function<void(const std::string&)> open_mail_link;
    // Shows a folder in the desktop's file manager.
    std::function<void(const std::filesystem::path&)> reveal_folder;
    // Writes a fetched attachment as a preview file; runs on a background thread.
    std::function<Result<std::filesystem::path>(const std::filesystem::path& folder, const std::string& name,
                                                const std::string& bytes)>
        open_attachment_file;
    // Asks for a path to save a file under (the system dialog over the window, which confirms replacing a file).
    std::function<void(QWindow* owner, const std::filesystem::path& start_folder, const std::string& suggested_name,
                       std::function<void(SavePathAnswer)> answer)>
        ask_save_path;
    // Opens a composer window for the request; the composer issue provides it.
    std::function<void(Shell&, const ComposerRequest&)> open_composer;
    // Asks for one file to open; the answer (none when cancelled) comes later on the UI thread.
    std::function<void(std::function<void(std::optional<std::filesystem::path>)>)> choose_file;
};

}  // namespace quillery
