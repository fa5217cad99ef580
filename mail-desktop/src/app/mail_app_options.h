// What the program (or a test) hands MailApp when it builds it.
#pragma once

#include "engine/mail_transport.h"
#include "platform/shell_executor.h"
#include "shell/desktop_hooks.h"
#include "store/data_paths.h"
#include "store/preferences.h"
#include "updates/update_source.h"

#include <memory>

namespace quillery {

struct MailAppOptions {
    DataPaths paths;
    Preferences preferences;
    bool is_demo = false;
    DesktopHooks hooks;
    std::shared_ptr<Updater> updater;
    ShellExecutor executor;
    // Set by tests that want no transport thread (a SyncEngine is built otherwise).
    std::shared_ptr<MailTransport> transport;
    bool system_dark = false;
};

}  // namespace quillery
