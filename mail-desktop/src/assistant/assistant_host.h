// What the assistant panel asks of the window it sits in: the slot of its
// conversation, a redraw, the compose context it writes for, the body text
// and selection it reads, the insertion of its draft, and the main window's
// preferences, executor and shell as the window took them when it opened.
#pragma once

#include "assistant/assistant_state.h"
#include "compose/compose_prompts.h"
#include "input/text_input.h"
#include "models/message.h"
#include "platform/shell_executor.h"
#include "shell/composer_request.h"
#include "store/preferences.h"

#include <memory>
#include <optional>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

class AssistantHost {
public:
    virtual ~AssistantHost() = default;

    // The panel's conversation; none while the panel is closed.
    virtual std::optional<AssistantState>& assistant_slot() = 0;
    virtual void redraw_assistant() = 0;
    // Locks only while the window's content lives.
    virtual std::weak_ptr<AssistantHost> weak_assistant_host() const = 0;
    // The window showing the panel; null before it is shown.
    virtual qui::Window* assistant_window() const = 0;

    // ---- the compose context ----
    virtual ComposerKind compose_kind() const = 0;
    // The message answered or forwarded, when there is one.
    virtual const std::optional<MailMessage>& original_message() const = 0;
    // Sender, recipients, subject, the answered message, the user's style and
    // the writing choices, read at the moment of the request.
    virtual ComposeContext compose_context() const = 0;
    virtual const std::string& body_text() const = 0;
    virtual ByteRange body_selection() const = 0;

    // ---- what the panel asks of the window ----
    // Puts the conversation's last draft into the mail.
    virtual void insert_last_draft() = 0;
    virtual void focus_body() = 0;

    // ---- copies taken from the main window ----
    virtual const Preferences& assistant_preferences() const = 0;
    virtual const ShellExecutor& assistant_executor() const = 0;
    // The panel may outlive the main window: every use locks it first.
    virtual std::weak_ptr<Shell> assistant_shell() const = 0;
};

}  // namespace quillery
