// Entry point of the quillery desktop program: the shell with the desktop's
// services plugged in.
#include "app/composer_placeholder.h"
#include "app/program_start.h"
#include "demo/demo_folder.h"
#include "demo/demo_seed.h"
#include "platform/attachment_preview.h"
#include "platform/autostart.h"
#include "platform/desktop_opener.h"
#include "platform/system_notification.h"

namespace {

quillery::DesktopHooks desktop_hooks() {
    using namespace quillery;
    DesktopHooks hooks;
    hooks.post_notification = [](const DesktopNotification& note) {
        (void)post_system_notification(make_notification(note.title, note.body),
                                       note.sound ? NotificationSound::NewMail : NotificationSound::Silent);
    };
    hooks.register_autostart = [](bool on) { return register_autostart(on); };
    hooks.open_with_desktop = [](const std::string& path) { (void)open_file_with_default_app(path); };
    hooks.open_web_link = [](const std::string& url) { (void)open_web_link(url); };
    hooks.open_attachment_file = [](const std::filesystem::path& folder, const std::string& name,
                                    const std::string& bytes) { return open_attachment_file(folder, name, bytes); };
    hooks.open_composer = open_placeholder_composer;
    return hooks;
}

}  // namespace

int main(int argc, char** argv) {
    quillery::ProgramServices services;
    services.make_demo_folder = quillery::create_demo_data_folder;
    services.seed_demo_data = quillery::seed_demo_data;
    services.hooks = desktop_hooks();
    return quillery::run_program(argc, argv, services);
}
