// What a view renders for one of its TextInputs: a container carrying the
// input's key context, focus, action handlers and pointer listeners, the
// element that shows the text, and the context menu while it is open.
#pragma once

#include "input/text_input.h"
#include "qui/element.h"

#include <memory>
#include <string>

namespace quillery {

inline constexpr const char* kTextInputKeyContext = "TextInput";
inline constexpr double kReadOnlyOpacity = 0.7;

// `id` names the container; the text element inside is "<id>-text".
qui::AnyElement text_input_field(const std::shared_ptr<TextInput>& input, qui::Window& window, const std::string& id);

}  // namespace quillery
