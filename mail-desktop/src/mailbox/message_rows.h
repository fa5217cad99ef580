// One row of the message list: a stored message or a draft proposed by an
// outside agent, with its picture, marks, texts, chips and press handling.
#pragma once

#include "mailbox/mailbox_state.h"
#include "models/address.h"
#include "qui/element.h"

#include <QString>
#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

// The subject, or the translated "(nessun oggetto)" when it is blank.
QString subject_text(const std::string& subject);
// The name when present, else the first non-empty piece of the address around "@", else the address.
std::string display_name(const MailAddress& person);
// The recipient of an agent draft's free "to" text; none when it names nobody.
std::optional<MailAddress> draft_recipient(const std::string& to);

// Row `ix` of the list, as tall as its content asks.
qui::AnyElement render_message_row(Shell& shell, MailboxState& mailbox, const MailboxListModel& model, std::size_t ix,
                                   qui::Window& window);

}  // namespace quillery
