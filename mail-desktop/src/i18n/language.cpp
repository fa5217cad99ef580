/*
 * Decides which UI language applies by reducing a locale name to its two-letter primary part and
 * mapping that to a supported code. The system's own choice is read from environment variables, or
 * from the Windows language list, and kept for the life of the process. An explicit preference
 * bypasses both the lookup and the mapping.
 */
#include "i18n/language.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillery {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

#ifndef _WIN32
// The first entry of the first locale variable that is set and not empty.
// LANGUAGE is a colon-separated preference list.
std::string first_preferred_locale() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset, so the next name gets its turn.
        if (value == nullptr || *value == '\0') continue;
        std::string_view text(value);
        // "it:en" gives "it"; without a colon the whole value is taken.
        return std::string(text.substr(0, text.find(':')));
    }
    return {};
}
#else
// The first name of the user's preferred UI languages.
std::string first_preferred_locale() {
    ULONG count = 0;
    ULONG size = 0;
    // The first call only asks for the buffer size, in wide characters.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
    // The list separates its names with null characters, so reading up to the first null yields
    // the first name.
    const std::wstring first(names.c_str());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, first.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating null, so 1 means an empty name and 0 a failed conversion.
    if (bytes <= 1) return {};
    std::string text(static_cast<std::size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, first.c_str(), -1, text.data(), bytes, nullptr, nullptr);
    return text;
}
#endif

}  // namespace

std::string supported_language(std::string_view locale_name) {
    std::string name(trim(locale_name));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    // "pt_PT.UTF-8" has become "pt-pt.utf-8" by now and is cut to "pt", which maps to "pt-BR".
    // Region and script are ignored, so "zh-Hant-TW" gives "zh-Hans".
    const std::string primary = name.substr(0, name.find_first_of("-.@"));
    // Catches names such as "C", "POSIX" and the empty string.
    if (primary.size() != 2) return "en";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kCodes{{
        {"it", "it"}, {"de", "de"}, {"es", "es"}, {"fr", "fr"},
        {"ja", "ja"}, {"nl", "nl"}, {"pt", "pt-BR"}, {"zh", "zh-Hans"},
    }};
    // English has no entry because it is the fallback.
    const auto* match = std::find_if(kCodes.begin(), kCodes.end(),
                                     [&](const auto& entry) { return entry.first == primary; });
    return std::string(match == kCodes.end() ? "en" : match->second);
}

const std::string& system_language() {
    // Later changes to the environment or the system setting have no effect until a restart.
    static const std::string language = supported_language(first_preferred_locale());
    return language;
}

std::string resolve_language(std::string_view preference) {
    if (preference.empty() || preference == "system") return system_language();
    // The text is not checked against the supported codes. An unknown one reaches the catalogue
    // and date lookups, which then use Italian, unlike an unknown system locale, which gives
    // English.
    return std::string(preference);
}

}  // namespace quillery
