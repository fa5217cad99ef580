// The right-hand pane of the mailbox view for one message: the toolbar of
// message actions above the message card.
#pragma once

#include "models/account.h"
#include "models/message.h"
#include "qui/element.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;

// Whom the reply buttons answer: the sender (or, for the user's own mail,
// its To recipients) and everyone else but the user.
struct ReplyTargets {
    std::vector<MailAddress> reply;
    std::vector<MailAddress> others;
    std::vector<std::string> names;  // reply recipients first
};
ReplyTargets reply_targets(const MailMessage& message, std::span<const Account> accounts);

// The reply-all tooltip: at most two names, then "e altri N".
std::string reply_all_tooltip(const ReplyTargets& targets);

// The labels the message list shows on the message, which follow a change
// before the stored message does; none when it is not listed.
std::vector<std::string> listed_labels(const MailApp& app, const std::string& id);

qui::AnyElement render_reading_pane(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                    qui::Window& window);

}  // namespace quillery
