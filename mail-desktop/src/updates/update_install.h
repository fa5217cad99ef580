// Whether the running program may update itself in place, and starting a
// verified installer. Only the per-user Windows installation can; everywhere
// else an offer sends the user to the release page.
#pragma once

#include "core/error.h"
#include "updates/update_package.h"

#include <string>

namespace quillery {

enum class InstallLocationKind { InPlace, NotInstalled, Failed };

struct InstallLocation {
    InstallLocationKind kind = InstallLocationKind::NotInstalled;
    std::string error;  // for Failed
};

InstallLocation check_install_location();

// An update without installer (the demo's) succeeds at once. An installer is
// hashed again, then started detached with "/S" (and "/RELAUNCH").
Result<void> apply_prepared_update(const PreparedUpdate& update, bool relaunch);

}  // namespace quillery
