/*
 * Derives four scroll bar colours from one base colour by opacity alone, the last one being the
 * faintest.
 */
#include "theme/scroll_bar_colors.h"

namespace quillery {

qui::ScrollBarStyle scroll_bar_style_for(const Theme& theme) {
    const qui::Hsla base = theme.dark ? theme.white : theme.ink;
    return {base.alpha_mul(0.28f), base.alpha_mul(0.42f), base.alpha_mul(0.55f), base.alpha_mul(theme.dark ? 0.06f : 0.05f)};
}

}  // namespace quillery
