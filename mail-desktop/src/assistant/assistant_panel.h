// The assistant's 360 px column at the composer window's right edge: header,
// conversation with drafts and choice rows, the model download card, and the
// input row with its send button. Drawn from what its host gives only.
#pragma once

#include "qui/element.h"

#include <optional>
#include <string_view>

namespace qui {
class Window;
}

namespace quillery {

class AssistantHost;

// The rewrite rows: label and the instruction sent, untranslated, in English.
struct RewriteChoice {
    std::string_view suffix;  // of the row's element id
    std::string_view label;
    std::string_view instruction;
};
extern const RewriteChoice kRewriteChoices[5];

// Nothing while the panel is closed.
std::optional<qui::AnyElement> render_assistant_panel(AssistantHost& host, qui::Window& window);
// The panel, or an empty place while it is closed.
qui::AnyElement render_composer_assistant(AssistantHost& host, qui::Window& window);

}  // namespace quillery
