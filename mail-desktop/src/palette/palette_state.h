// The command palette: open or not, its mode, the selected row and the last
// message search.
#pragma once

#include "models/message.h"
#include "qui/layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

// The last message search of the palette: its text, the data revision it ran at, what it found.
struct PaletteMessageCache {
    std::string query;
    std::uint64_t revision = 0;
    std::vector<MailMessage> messages;
};

struct PaletteState {
    bool open = false;
    bool settings_mode = false;
    std::size_t selected = 0;
    // The results list, scrolled by the keys to keep the selected row in view.
    qui::ScrollHandle results_scroll;
    std::optional<PaletteMessageCache> message_cache;
    std::uint64_t openings = 0;  // keys the entrance motion of each opening
};

}  // namespace quillery
