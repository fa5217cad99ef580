// The what's-new sheet: the installed version, the update the last check
// offered with its install button, and the notes of every release the
// program knows. Built afresh from the offer, the phase and the asset at
// every frame.
#pragma once

#include "qui/element.h"
#include "updates/update_check.h"
#include "updates/update_phase.h"

#include <functional>
#include <optional>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

// What the sheet's close and install buttons do.
struct ChangelogActions {
    std::function<void()> close;
    std::function<void()> install;
};

qui::AnyElement render_changelog_sheet(const std::optional<AvailableUpdate>& offer, const UpdatePhase& phase,
                                       const ChangelogActions& actions, qui::Window& window);

qui::AnyElement changelog_bullet(const std::string& text);

}  // namespace quillery
