// The composer's toolbar block: the format bar (marks, link, lists, clear,
// the assistant button) and the link editor row under it while open.
#pragma once

#include "composer/composer.h"
#include "qui/element.h"

namespace quillery {

qui::AnyElement render_format_bar(Composer& composer, qui::Window& window);
qui::AnyElement render_link_editor(Composer& composer, qui::Window& window);

}  // namespace quillery
