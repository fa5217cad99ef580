// A search box: magnifying glass, the input, and a shortcut hint while empty
// or a clear button ("{id}-clear") while it holds text. The shortcut is only
// shown; binding it to the field is the caller's business.
#pragma once

#include "qui/div.h"
#include "input/text_field.h"

#include <string>
#include <string_view>

namespace quillery {

// `shortcut` is a keystroke of the key-binding notation, such as "cmd-k".
qui::Div search_field(qui::Window& window, std::string id, const TextInputHandle& input, std::string_view shortcut);

}  // namespace quillery
