// What the program shows the same in every language, read by the language
// checks: texts that are names or data rather than interface wording, and the
// source files whose literals are never interface texts.
#pragma once

#include <string_view>

namespace quillery::testing {

// A text that stays as it is in every language.
bool stays_untranslated(std::string_view text);

// A source file (a path under the repository, as "mail-desktop/src/demo/...")
// whose literals are not interface texts (sample data, model prompts, word
// lists that read mail).
bool holds_no_interface_texts(std::string_view path);

}  // namespace quillery::testing
