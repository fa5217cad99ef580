// The card "Accesso alla posta": whether connected apps may read the mail
// now, the durations that open it, the revoke button, and which mailboxes
// they see. Drawn from the shell's policy at every frame.
#pragma once

#include "models/store_time.h"
#include "qui/element.h"

#include <string>

namespace quillery {

class Shell;
struct AgentsState;

qui::AnyElement render_agent_access_card(Shell& shell, AgentsState& agents, qui::Window& window);

// "%H:%M" of the moment in local time.
std::string local_clock_label(UtcTime moment);
// The state of a timed grant that runs until `until`: the clock time alone
// when it ends today, with "domani" or the date when it ends on a later day.
std::string timed_grant_label(UtcTime until, UtcTime now);

}  // namespace quillery
