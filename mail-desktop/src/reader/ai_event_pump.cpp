/*
 * Passes the events of a local-model job to the model state and then to the caller's handler, so a
 * handler that reads the state finds the event already noted.
 */
#include "reader/ai_event_pump.h"

#include "shell/channel_task.h"

namespace quillery {

void pump_ai_events(Shell& shell, Receiver<AiEvent> receiver, AiEventHandler handler) {
    start_channel_task<AiEvent>(
        shell, std::move(receiver),
        [handler = std::move(handler)](Shell& owner, AiEvent event) {
            note_job_event(owner.local_model_state(), event);
            handler(owner, event);
        },
        [](const AiEvent& event) { return std::holds_alternative<ai_event::Finished>(event); });
}

}  // namespace quillery
