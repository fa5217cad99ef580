// Which of the nine UI languages to use.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// Maps an operating-system locale name ("it_IT.UTF-8", "pt-PT", "zh-Hant-TW")
// to one of the nine supported codes; anything unknown is "en".
std::string supported_language(std::string_view locale_name);

// The supported code of the system's first preferred UI language, computed
// once per process. On Linux the first name of LANGUAGE, else LC_ALL, else
// LC_MESSAGES, else LANG.
const std::string& system_language();

// The language preference resolved to a code: empty or "system" follows the
// system, anything else is taken as it is.
std::string resolve_language(std::string_view preference);

}  // namespace quillery
