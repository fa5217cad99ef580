// A colour chosen from a palette (a label's, an account's): a round disc,
// ringed while chosen, heard as a radio button named by the colour's word.
#pragma once

#include "qui/div.h"
#include "ui/click_handler.h"

#include <QString>
#include <string>
#include <string_view>

namespace quillery {

// The word for a palette colour in the UI language; any other colour is
// named by its hex text.
QString colour_name(std::string_view hex);

qui::Div colour_swatch(std::string id, std::string_view hex, bool selected, ClickHandler on_click);

}  // namespace quillery
