// Opening a composer window: the window with its cascade, the composer filled
// from the request (a new mail, an answer, a forward, a draft, a restored
// outbox state or a mailto: link), the first focus and the moves of the
// keyboard focus between the fields.
#pragma once

#include "shell/composer_request.h"
#include "composer/composer.h"
#include "input/field_ring.h"

#include <QPoint>
#include <QSize>

#include <optional>
#include <string_view>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

inline constexpr QSize kComposerWindowSize{760, 680};
inline constexpr QSize kComposerMinimumSize{640, 560};

// A new composer window for the request.
qui::Window& open_composer_window(Shell& shell, const ComposerRequest& request);

// What the composer copies from the main window.
ComposerOpening composer_opening(Shell& shell);

// The composer built and filled from the request, its baseline taken.
std::shared_ptr<Composer> new_composer(ComposerOpening opening, const ComposerRequest& request);
// The window showing the composer: kept for the input reactions that move
// the focus, and given the first focus.
void attach_composer_window(Composer& composer, qui::Window& window);

// Account, restored state or the kind's own filling, signature and Cc rows.
void apply_composer_request(Composer& composer, const ComposerRequest& request);

// The top-left corner of the k-th composer (k = open windows − 1): centred
// on the display, then moved by (k mod 8) × 24 px on both axes.
QPoint composer_window_origin(std::size_t open_windows, std::optional<QRect> display);

// The request of a mailto: link: To (the address part and every "to" pair),
// Cc (every "cc" pair), subject and body; other pairs are ignored.
ComposerRequest parse_mailto(std::string_view link);

void focus_composer_body(Composer& composer, qui::Window& window);
// Tab (+1) and Shift+Tab (−1): commits typed recipients first, else moves
// around To, Cc and Bcc (when shown), subject and body.
void focus_next_composer_field(Composer& composer, int step, qui::Window& window);
// To, Cc and Bcc (when shown), subject and body: the fields Tab walks first.
FieldRing composer_field_ring(const Composer& composer);
// What Tab and Shift+Tab do in the window: the fields as above, then on from
// the body (or back from To) through the window's other controls.
void tab_in_composer(Composer& composer, int step, qui::Window& window);

// Opens the link editor on the selection's link, or closes it.
void toggle_link_editor(Composer& composer, qui::Window& window);
// "Applica" (apply) or "Rimuovi link": a refused address keeps the editor
// open under the "Link non valido" message.
void apply_link_edit(Composer& composer, bool apply, qui::Window& window);

}  // namespace quillery
