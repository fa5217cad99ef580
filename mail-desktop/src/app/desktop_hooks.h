// What the shell asks of the desktop around it: notifications, the start
// entry, the opener of files and links, preview files of attachments, the
// update feed and composer windows. The program start fills these with the
// platform's services; tests put their own in.
#pragma once

#include "app/view_states.h"
#include "composer/composer_state.h"
#include "core/error.h"
#include "platform/save_dialog.h"
#include "store/preferences.h"
#include "updates/update_check.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;
struct InstallLocation;
struct PackageTrust;

// What to announce; the poster gives it its id.
struct DesktopNotification {
    std::string title;
    std::string body;
    bool sound = false;
};

// The update feed: its address (empty when none is configured) and one
// check of it; the program's is FeedUpdater (updates/updater.h). A package
// is installed where the platform says and checked with the release key.
class Updater {
public:
    virtual ~Updater() = default;
    virtual std::string feed_url() const = 0;
    // Runs on the check's own thread: a newer version's offer, none, or an error.
    virtual UpdateCheckOutcome check(const std::string& feed, UpdatesChannel channel) = 0;
    // Whether this program may update itself in place (updates/update_install.h).
    virtual InstallLocation install_location() const;
    // The key a package must be signed with, and where it is downloaded to:
    // the built-in release key and the system's temporary folder.
    virtual PackageTrust package_trust() const;
};

struct ComposerRequest {
    ComposerKind kind = ComposerKind::New;
    std::optional<std::string> message_id, account_id, draft_id;
    std::optional<std::string> to, subject, body;
    // A body with emphasis marks (the local model's writing); replaces `body`.
    std::optional<std::string> body_markdown;
    bool open_assistant = false;
    std::optional<std::string> assistant_request;
    // A stored composer state (an undone or edited outbox item); when it
    // reads, it replaces everything else of the request.
    std::optional<std::string> state_json;
    bool operator==(const ComposerRequest&) const = default;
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
    // Asks for a path to save a file under (the system dialog, which confirms replacing a file).
    std::function<void(const std::filesystem::path& start_folder, const std::string& suggested_name,
                       std::function<void(SavePathAnswer)> answer)>
        ask_save_path;
    // Opens a composer window for the request; the composer issue provides it.
    std::function<void(MailApp&, const ComposerRequest&)> open_composer;
    // Asks for one file to open; the answer (none when cancelled) comes later on the UI thread.
    std::function<void(std::function<void(std::optional<std::filesystem::path>)>)> choose_file;
};

}  // namespace quillery
