// Text helpers and language tables shared by every prompt of the local model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// The one seed of every prompt request.
inline constexpr std::uint32_t kPromptSeed = 0x51525921;

// At most n characters; a cut text ends with "…".
std::string truncate_chars(std::string_view text, std::size_t n);
// English name of a UI language code ("English" for unknown codes).
std::string_view language_name(std::string_view code);
// The "To do:" label of a UI language code.
std::string_view todo_label(std::string_view code);
// Every todo_label text, in the order answers are tested against them.
const std::vector<std::string_view>& todo_labels();

// The characters of `set` removed from both ends.
std::string_view trim_chars(std::string_view text, std::string_view set);
// The leading run of '*', '-' and '•' removed.
std::string_view strip_bullets(std::string_view text);
// Lines split at line feeds, each without a final carriage return.
std::vector<std::string_view> answer_lines(std::string_view text);
std::string replace_all_text(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quillery
