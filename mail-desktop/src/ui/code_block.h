// A block of monospace text (a command line, a request to paste elsewhere)
// with a button that copies it to the clipboard.
#pragma once

#include "qui/div.h"

#include <QString>
#include <string>

namespace quillery {

// `button_id` is the copy button's element id. The text wraps beside the button.
qui::Div code_block(std::string button_id, QString text);

}  // namespace quillery
