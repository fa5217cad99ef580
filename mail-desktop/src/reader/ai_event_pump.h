// Hands the events of a local-model job to the UI thread as they arrive,
// until its last event; nothing is applied once the shell is gone.
#pragma once

#include "engine/ai_job.h"

#include <functional>
#include <memory>

namespace quillery {

class Shell;

using AiEventHandler = std::function<void(Shell&, const AiEvent&)>;

void pump_ai_events(Shell& shell, Receiver<AiEvent> receiver, AiEventHandler handler);

}  // namespace quillery
