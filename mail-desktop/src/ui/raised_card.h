// The raised pill at the foot of the main window (the status toast and the
// undo-send bar): surface, hairline border and layered soft shadows.
#pragma once

#include "qui/div.h"
#include "theme/theme.h"

#include <string>

namespace quillery {

// A row, children centred 10 px apart, 6 px padding (14 px on the left).
qui::Div raised_card(std::string id, const Theme& theme);

}  // namespace quillery
