#include "reader/ai_event_pump.h"

#include "app/channel_task.h"

namespace quillery {

void pump_ai_events(MailApp& app, Receiver<AiEvent> receiver, AiEventHandler handler) {
    start_channel_task<AiEvent>(
        app, std::move(receiver),
        [handler = std::move(handler)](MailApp& owner, AiEvent event) {
            note_job_event(owner.local_model, event);
            handler(owner, event);
        },
        [](const AiEvent& event) { return std::holds_alternative<ai_event::Finished>(event); });
}

}  // namespace quillery
