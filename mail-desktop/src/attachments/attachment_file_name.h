// Attachment names come from the sender and may hold anything: separators,
// reserved and control characters, leading dots, hundreds of characters.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// A name the program may use for a file it writes itself: reserved and
// control characters become "_", white space and dots are trimmed from both
// ends, at most 120 characters (a short extension is kept when cutting),
// never empty ("allegato").
std::string safe_file_name(std::string_view name);

// The name offered in the save dialog, where the user may still change it:
// "/", ":", backslash and NUL become "_"; nothing else changes. May be empty.
std::string suggested_file_name(std::string_view name);

// The name of a composed mail's attachment copy in the outbox folder:
// suggested_file_name without leading dots, at most 120 characters, never
// empty ("allegato").
std::string staged_file_name(std::string_view name);

// Whether an attachment of this name may be opened for preview: its
// extension (after safe_file_name, ASCII lower-cased) is one of the common
// document, image, audio and video types. No type that the system runs or
// interprets as a program (desktop entries, scripts, archives of code,
// executables, AppImages) is ever in the list.
bool is_common_attachment_type(std::string_view name);

}  // namespace quillery
