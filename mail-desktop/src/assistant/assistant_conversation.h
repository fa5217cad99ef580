// The assistant's conversation with the user: opening and closing the panel,
// routing what the user types or picks, the question cards, and the jobs of
// the local model that read details and write, revise or rewrite the email.
// Every operation runs on the UI thread and does nothing while the panel is
// closed.
#pragma once

#include "assistant/assistant_state.h"
#include "models/message.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillery {

class AssistantHost;
class Shell;

void toggle_assistant(AssistantHost& host);
void on_assistant_input_event(AssistantHost& host, InputEvent event);
void submit_assistant_input(AssistantHost& host);
void handle_user_text(AssistantHost& host, std::string text);
void choose_assistant_chip(AssistantHost& host, std::string_view value);
void start_intent(AssistantHost& host, ComposeIntent intent, std::string text);
void ask_next_question(AssistantHost& host);
void skip_question(AssistantHost& host);
void write_now(AssistantHost& host);
void start_writing(AssistantHost& host, AssistantRequest request);
void regenerate(AssistantHost& host);

void apply_extraction_event(AssistantHost& host, ComposeIntent intent, const CancelFlag& job, const AiEvent& event);
void apply_writing_event(AssistantHost& host, const CancelFlag& job, const AiEvent& event);

qui::Entity<TextInput> new_assistant_input();

// The message the composer answers (a reply, not a forward).
const MailMessage* answered_message(const AssistantHost& host);
// "Offerta commerciale" and its kin, untranslated.
std::string_view intent_label(ComposeIntent intent);
// Jobs on the main window's local model; fails with the translated
// "Modello locale non disponibile." once the main window is gone.
AssistantJobStarter local_engine_starter(std::weak_ptr<Shell> shell);

}  // namespace quillery
