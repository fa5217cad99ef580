// The desktop's services as the shell uses them: D-Bus notifications, the
// XDG autostart entry, the desktop opener, preview files, and the composer
// window the shell opens until the composer lands.
#pragma once

#include "shell/desktop_hooks.h"

namespace quillery {

DesktopHooks platform_desktop_hooks();

}  // namespace quillery
