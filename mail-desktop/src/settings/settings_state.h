// What the settings pages keep between drawings.
#pragma once

#include "ai_clients/ai_clients_state.h"
#include "core/error.h"
#include "input/text_field.h"

#include <optional>
#include <string>

namespace quillery {

struct SettingsState {
    TextInputHandle style_instructions;
    // The launch-at-login message shown with its switch (translated), and
    // the failure it tells of, to tell it again in another language.
    std::optional<std::string> launch_status;
    std::optional<Error> launch_error;
    // The key of the value whose copy button shows its check mark.
    std::optional<std::string> copied_key;
    // The style instructions were filled from the preference on the first drawing.
    bool inputs_filled = false;
    // The sender-icon cache was emptied from the Support page during this run.
    bool site_icons_cleared = false;
    AiClientsPageState ai_clients;
};

}  // namespace quillery
