// The pieces of the "Claude e ChatGPT" page: a client's row with its status
// and buttons, a tool chip, and a row of the agents' access log.
#pragma once

#include "agents/isolated_name.h"
#include "ai_clients/ai_client.h"
#include "ai_clients/ai_clients_state.h"
#include "models/agent.h"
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

qui::AnyElement render_ai_client_row(const SettingsContext& context, AiClient client);
qui::Div tool_chip(std::string_view name, qui::Hsla fill, qui::Hsla text);
qui::AnyElement access_log_row(const AgentAuditEntry& entry, qui::Hsla summary_color, qui::Hsla time_color);

// The audit summary with the agent's name at its head isolated.
std::string audit_summary_text(std::string_view summary);

}  // namespace quillery
