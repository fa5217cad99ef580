/*
 * Answers the assistant panel from the composer's body input, or passes the composer on to free
 * functions. Focusing the body does nothing while no window is set.
 */
#include "composer/composer.h"

#include "composer/assistant_context.h"
#include "composer/assistant_insertion.h"
#include "composer/composer_window.h"

namespace quillery {

ComposeContext Composer::compose_context() const { return build_compose_context(*this); }

const std::string& Composer::body_text() const { return body->text(); }

ByteRange Composer::body_selection() const { return body->selected_range; }

void Composer::insert_last_draft() { insert_assistant_draft(*this); }

void Composer::focus_body() {
    if (window) focus_composer_body(*this, *window);
}

}  // namespace quillery
