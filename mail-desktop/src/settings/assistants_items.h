// The pieces of the "Claude e ChatGPT" page: a client's row with its status
// and buttons, and a tool chip.
#pragma once

#include "ai_clients/ai_client.h"
#include "ai_clients/ai_clients_state.h"
#include "qui/div.h"
#include "settings/settings_rows.h"
#include "ui/badge.h"

#include <QString>
#include <string>
#include <string_view>

namespace quillery {

struct ClientBadge {
    const char* text;  // source text
    Tone tone;
    bool check_mark;
};
// The first that applies: an error, a job in flight, linked, outdated, not linked.
ClientBadge client_badge(const AiClientsPageState& state, AiClient client);

// `demo`: the demo holds the buttons that would change the clients' settings.
qui::AnyElement render_ai_client_row(const SettingsContext& context, const AiClientsPageState& state, bool demo,
                                     AiClient client);
qui::Div tool_chip(std::string_view name, qui::Hsla fill, qui::Hsla text);

}  // namespace quillery
