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

class Shell;
struct ReaderPaneState;

// "A: …  ·  Cc: …", empty without recipients.
std::string recipients_text(const MailMessage& message);
// The sender's name, else the part of its address before "@".
std::string sender_display_text(const MailMessage& message);
// `label_chips`: the chips of the message's labels under the subject, if any.
qui::AnyElement render_message_card(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                    qui::AnyElement label_chips, qui::Window& window);

}  // namespace quillery
