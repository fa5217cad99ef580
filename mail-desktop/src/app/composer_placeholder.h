// The composer window as the shell opens it until the composer's own view
// lands: its own caption buttons and key context, closed by CloseWindow.
#pragma once

#include "app/desktop_hooks.h"

namespace quillery {

void open_placeholder_composer(MailApp& app, const ComposerRequest& request);

}  // namespace quillery
