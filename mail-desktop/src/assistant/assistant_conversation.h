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

class Composer;
class Shell;

void toggle_assistant(Composer& composer);
void on_assistant_input_event(Composer& composer, InputEvent event);
void submit_assistant_input(Composer& composer);
void handle_user_text(Composer& composer, std::string text);
void choose_assistant_chip(Composer& composer, std::string_view value);
void start_intent(Composer& composer, ComposeIntent intent, std::string text);
void ask_next_question(Composer& composer);
void skip_question(Composer& composer);
void write_now(Composer& composer);
void start_writing(Composer& composer, AssistantRequest request);
void regenerate(Composer& composer);

void apply_extraction_event(Composer& composer, ComposeIntent intent, const CancelFlag& job, const AiEvent& event);
void apply_writing_event(Composer& composer, const CancelFlag& job, const AiEvent& event);

qui::Entity<TextInput> new_assistant_input();

// The message the composer answers (a reply, not a forward).
const MailMessage* answered_message(const Composer& composer);
// "Offerta commerciale" and its kin, untranslated.
std::string_view intent_label(ComposeIntent intent);
// Jobs on the main window's local model; fails with the translated
// "Modello locale non disponibile." once the main window is gone.
AssistantJobStarter local_engine_starter(std::weak_ptr<Shell> shell);

}  // namespace quillery
