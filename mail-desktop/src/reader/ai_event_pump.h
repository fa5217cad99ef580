// Hands the events of a local-model job to the UI thread as they arrive,
// until its last event; nothing is applied once MailApp is gone.
#pragma once

#include "engine/ai_job.h"

#include <functional>
#include <memory>

namespace quillery {

class MailApp;

using AiEventHandler = std::function<void(MailApp&, const AiEvent&)>;

void pump_ai_events(MailApp& app, Receiver<AiEvent> receiver, AiEventHandler handler);

}  // namespace quillery
