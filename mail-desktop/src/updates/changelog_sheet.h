// The what's-new sheet: the installed version, the update the last check
// offered with its install button, and the notes of every release the
// program knows. Built afresh from MailApp and the asset at every frame.
#pragma once

#include "qui/element.h"

#include <memory>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;

qui::AnyElement render_changelog_sheet(const std::shared_ptr<MailApp>& app, qui::Window& window);

// The install button's action: the sheet closes, then the update button's
// action of the current phase runs.
void install_from_changelog(MailApp& app);

qui::AnyElement changelog_bullet(const std::string& text);

}  // namespace quillery
