// The right-hand pane of the mailbox view for one message: the toolbar of
// message actions above the message card.
#pragma once

#include "models/account.h"
#include "models/message.h"
#include "qui/element.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct LabelEditor;
struct ReaderPaneState;

// The labels the message list shows on the open message, which follow a
// change before the stored message does; asked again each time they are shown.
using ListedLabels = std::function<std::vector<std::string>()>;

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

// `listed_labels` may be kept by the labels menu: it is asked only while the shell lives.
qui::AnyElement render_reading_pane(Shell& shell, ReaderPaneState& reader, LabelEditor& label_editor,
                                    const MailMessage& message, ListedLabels listed_labels, qui::Window& window);

}  // namespace quillery
