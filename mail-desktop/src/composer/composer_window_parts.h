// The pieces of the composer window's render and its handlers, each in the
// file of the part it belongs to.
#pragma once

#include "composer/composer.h"
#include "composer/send_later_menu.h"
#include "qui/div.h"
#include "ui/click_handler.h"

#include <functional>
#include <memory>
#include <string>

namespace quillery {

// A handler that runs `fn` on the composer while it lives.
ClickHandler on_composer(const Composer& composer, std::function<void(Composer&, qui::Window&)> fn);

// The title the window shows: the subject unless blank, else the kind's.
std::string composer_window_title(const Composer& composer);

// The root's actions (send, save, close, Tab moves), Escape and file drops.
void add_composer_actions(Composer& composer, qui::Div& root);

// The sends of the dialogs and the send-later choices, which keep `send_at`;
// the window closes once the mail is in the outbox.
void send_from_composer(Composer& composer, bool confirmed);
// "Invia" and Ctrl+Enter: at once (after the undo delay), whatever time was chosen before.
void send_now_from_composer(Composer& composer);
// Closes the window when the drafts allow it.
void close_composer_window(Composer& composer);
// "Elimina bozza".
void delete_composer_draft_now(Composer& composer);

SendLaterChoices composer_send_later_choices(Composer& composer);
qui::AnyElement render_pending_dialog(Composer& composer, qui::Window& window);

// The format bar with the link editor and the editor area (body, signature,
// quotation).
qui::AnyElement render_composer_toolbar(Composer& composer, qui::Window& window);
qui::AnyElement render_composer_editor(Composer& composer, qui::Window& window);

// The reactions to the subject, body and link inputs.
void subscribe_composer_inputs(const std::shared_ptr<Composer>& composer);

}  // namespace quillery
