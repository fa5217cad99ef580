// Colours a mail declares for a white page, drawn inside the application's
// theme: converted to the framework's HSLA and, in dark appearance, passed
// through one fixed transform. Undeclared colours come from the theme.
#pragma once

#include "mail_html/mail_document.h"
#include "qui/color.h"
#include "theme/theme.h"

#include <array>
#include <optional>

namespace quillery {

// An 88.5 % inversion followed by a 180-degree hue rotation.
std::array<float, 3> dark_mail_filter(float r, float g, float b);
qui::Hsla css_to_hsla(const CssColor& color);

qui::Hsla mail_text_color(const Theme& theme, const std::optional<CssColor>& color,
                          std::optional<std::uint32_t> link, std::uint8_t quote);
std::optional<qui::Hsla> mail_background_color(const Theme& theme, const std::optional<CssColor>& color);
qui::Hsla mail_line_color(const Theme& theme, const std::optional<CssColor>& color);

}  // namespace quillery
