// How far the install of the offered update has come: nothing running, a
// package job (or the demo's simulation) downloading, or a verified update
// waiting to be applied. The views compute the update button's label from it
// at every frame, so a notification of the root view is all a change needs.
#pragma once

#include "updates/update_package.h"

#include <cstdint>
#include <string>
#include <variant>

namespace quillery {

struct UpdatePhase {
    struct Idle {};
    struct Downloading {
        UpdateDownloadProgress progress;
        std::uint64_t total = 0;  // the package's size; 100 for the demo
    };
    struct Ready {
        PreparedUpdate update;
    };
    std::variant<Idle, Downloading, Ready> state;

    bool idle() const { return std::holds_alternative<Idle>(state); }
    const Downloading* downloading() const { return std::get_if<Downloading>(&state); }
    const Ready* ready() const { return std::get_if<Ready>(&state); }
};

// "Installa", "Scaricamento… 42%", "Verifica…" once every byte is on disk,
// or "Riavvia ora", translated.
std::string update_action_label(const UpdatePhase& phase);

}  // namespace quillery
