// The card of the open message: header (subject, labels, sender, recipients,
// date, account), summary panel, attachments, remote-image banner and body.
#pragma once

#include "models/message.h"
#include "qui/element.h"

#include <memory>
#include <string>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;

// "A: …  ·  Cc: …", empty without recipients.
std::string recipients_text(const MailMessage& message);
// The sender's name, else the part of its address before "@".
std::string sender_display_text(const MailMessage& message);
// The labels the message list shows on the message, which follow a change
// before the stored message does; none when it is not listed.
std::vector<std::string> listed_labels(const MailApp& app, const std::string& id);

qui::AnyElement render_message_card(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                    qui::Window& window);

}  // namespace quillery
