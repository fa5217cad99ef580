// Entry point of the quillery desktop program: the shell with the desktop's
// services plugged in.
#include "app/composer_placeholder.h"
#include "app/program_start.h"
#include "platform/attachment_preview.h"
#include "platform/autostart.h"
#include "platform/desktop_opener.h"
#include "platform/system_notification.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace {

// A fresh private folder with a random suffix under the temporary folder.
quillery::Result<std::filesystem::path> make_demo_folder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return quillery::fail(ec.message());
    std::string pattern = (base / "quillery-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return quillery::fail(std::string("mkdtemp: ") + std::strerror(errno));
    return std::filesystem::path(pattern);
}

quillery::DesktopHooks desktop_hooks() {
    using namespace quillery;
    DesktopHooks hooks;
    hooks.post_notification = [](const DesktopNotification& note) {
        (void)post_system_notification(make_notification(note.title, note.body),
                                       note.sound ? NotificationSound::NewMail : NotificationSound::Silent);
    };
    hooks.register_autostart = [](bool on) { return register_autostart(on); };
    hooks.open_with_desktop = [](const std::string& path) { (void)open_file_with_default_app(path); };
    hooks.open_attachment_file = [](const std::filesystem::path& folder, const std::string& name,
                                    const std::string& bytes) { return open_attachment_file(folder, name, bytes); };
    hooks.open_composer = open_placeholder_composer;
    return hooks;
}

}  // namespace

int main(int argc, char** argv) {
    quillery::ProgramServices services;
    services.make_demo_folder = make_demo_folder;
    services.hooks = desktop_hooks();
    return quillery::run_program(argc, argv, services);
}
