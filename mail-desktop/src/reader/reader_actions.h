// The reader's click handlers: each one is built during the render that draws
// its control, holds copies of what it needs and a weak handle to the shell,
// and does nothing once the view is gone.
#pragma once

#include "models/message.h"
#include "ui/click_handler.h"

#include <memory>
#include <string>

namespace quillery {

class Shell;
struct ReaderPaneState;

// Creates an AI to-do from the message (or asks for the model first); does
// nothing while any to-do is being prepared.
void create_ai_todo_action(ReaderPaneState& reader, Shell& shell, const MailMessage& message);

ClickHandler todo_handler(Shell& shell, ReaderPaneState& reader, MailMessage message);
ClickHandler summary_handler(Shell& shell, ReaderPaneState& reader, MailMessage message);
ClickHandler flag_handler(Shell& shell, std::string id, bool flagged);
ClickHandler archive_handler(Shell& shell, std::string id);
ClickHandler trash_handler(Shell& shell, std::string id);
ClickHandler reply_handler(Shell& shell, int kind, MailMessage message);
ClickHandler copy_summary_handler(Shell& shell, std::string text);
ClickHandler close_summary_handler(Shell& shell, ReaderPaneState& reader);
ClickHandler show_images_handler(Shell& shell, ReaderPaneState& reader);

}  // namespace quillery
