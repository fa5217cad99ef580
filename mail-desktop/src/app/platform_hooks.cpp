/*
 * Fills the shell's table of desktop services with small callables that forward to the platform
 * functions, so the shell reaches the desktop through the table alone. Nothing runs until a hook
 * is called.
 */
#include "app/platform_hooks.h"

#include "app/main_window.h"

#include "attachments/attachment_preview.h"
#include "platform/autostart.h"
#include "platform/desktop_opener.h"
#include "platform/save_dialog.h"
#include "platform/system_notification.h"

namespace quillery {

DesktopHooks platform_desktop_hooks() {
    DesktopHooks hooks;
    hooks.post_notification = [](const DesktopNotification& note) {
        (void)post_system_notification(make_notification(note.title, note.body),
                                       note.sound ? NotificationSound::NewMail : NotificationSound::Silent);
    };
    // Passes the result on, because MailApp::switch_launch_at_login shows the error and leaves the
    // preference alone when this fails.
    hooks.register_autostart = [](bool on) { return register_autostart(on); };
    // This hook and the link and folder hooks below drop the result, so their callers can't tell
    // that nothing opened.
    hooks.open_with_desktop = [](const std::string& path) { (void)open_file_with_default_app(path); };
    hooks.open_web_link = [](const std::string& url) { (void)open_web_link(url); };
    hooks.open_mail_link = [](const std::string& url) { (void)open_mail_link(url); };
    hooks.reveal_folder = [](const std::filesystem::path& folder) { (void)reveal_folder(folder); };
    hooks.open_attachment_file = [](const std::filesystem::path& folder, const std::string& name,
                                    const std::string& bytes) { return open_attachment_file(folder, name, bytes); };
    hooks.ask_save_path = ask_save_path;
    hooks.open_composer = open_program_composer_window;
    return hooks;
}

}  // namespace quillery
