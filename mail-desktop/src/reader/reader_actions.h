// The reader's click handlers: each one is built during the render that draws
// its control, holds copies of what it needs and a weak handle to MailApp, and
// does nothing once the view is gone.
#pragma once

#include "models/message.h"
#include "ui/click_handler.h"

#include <memory>
#include <string>

namespace quillery {

class MailApp;

// Creates an AI to-do from the message (or asks for the model first); does
// nothing while any to-do is being prepared.
void create_ai_todo_action(MailApp& app, const MailMessage& message);

ClickHandler todo_handler(const std::shared_ptr<MailApp>& app, MailMessage message);
ClickHandler summary_handler(const std::shared_ptr<MailApp>& app, MailMessage message);
ClickHandler flag_handler(const std::shared_ptr<MailApp>& app, std::string id, bool flagged);
ClickHandler archive_handler(const std::shared_ptr<MailApp>& app, std::string id);
ClickHandler trash_handler(const std::shared_ptr<MailApp>& app, std::string id);
ClickHandler reply_handler(const std::shared_ptr<MailApp>& app, int kind, MailMessage message);
ClickHandler copy_summary_handler(const std::shared_ptr<MailApp>& app, std::string text);
ClickHandler close_summary_handler(const std::shared_ptr<MailApp>& app);
ClickHandler show_images_handler(const std::shared_ptr<MailApp>& app);

}  // namespace quillery
