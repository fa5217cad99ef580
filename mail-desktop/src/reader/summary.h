// The AI summary of the open message: started by the summary button, fed by
// the local model's events, dropped on a switch, a close or a new start.
#pragma once

#include "engine/ai_job.h"
#include "models/message.h"
#include "reader/reader_state.h"

namespace quillery {

class Shell;

// The demo's prepared summary becomes the open message's summary, once.
void use_demo_summary(std::optional<DemoSummary>& preset, ReaderPaneState& reader, const std::string& message_id);

// Closes this message's summary, else starts one (or asks for the model first).
void toggle_summary(ReaderPaneState& reader, Shell& shell, const MailMessage& message);
void start_summary(ReaderPaneState& reader, Shell& shell, const MailMessage& message);

// Applies an event of the generation started with `cancel`; events of a
// replaced or closed summary are dropped.
void apply_summary_event(ReaderPaneState& reader, const std::string& message_id, const CancelFlag& cancel,
                         const AiEvent& event);

}  // namespace quillery
