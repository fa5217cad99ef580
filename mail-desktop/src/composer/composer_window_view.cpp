#include "composer/composer.h"

#include "qui/div.h"
#include "theme/theme.h"

namespace quillery {

qui::AnyElement Composer::render(qui::Window&) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::div().id("composer").key_context("Composer").track_focus(focus).size_full().bg(theme.surface));
}

}  // namespace quillery
