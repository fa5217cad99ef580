/*
 * Loads a language's embedded JSON catalogue and answers text lookups from the one installed for
 * the whole program. load_catalog builds a catalogue without touching the shared one, and
 * install_catalog then puts it in place. Until that happens, lookups return the source text and
 * the language reads as "it". The catalogue, its counter and the observer are shared without a
 * lock.
 */
#include "i18n/translator.h"

#include "assets/embedded_file.h"
#include "core/json.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace quillery {

namespace {

std::optional<TranslationCatalog>& global_catalog() {
    static std::optional<TranslationCatalog> catalog;
    return catalog;
}

// Returns the file's contents, not its path. A code without a file of its own gets the Italian
// one; an empty result means nothing embedded matched, which load_catalog treats as fatal.
std::string_view catalog_path_for(std::string_view code) {
    static constexpr std::array<std::string_view, 8> kOwnFiles{"zh-Hans", "pt-BR", "en", "de",
                                                               "es",      "fr",    "ja", "nl"};
    if (std::find(kOwnFiles.begin(), kOwnFiles.end(), code) == kOwnFiles.end()) code = "it";
    for (const EmbeddedFile& file : embedded_catalog_files()) {
        if (file.path == "locales/" + std::string(code) + ".json") return file.bytes;
    }
    return {};
}

// Grows with each install, even of the same language, so a caller that remembers the number can
// tell when texts it holds are out of date.
std::uint64_t& installed_generation() {
    static std::uint64_t generation = 0;
    return generation;
}

MissingTextObserver& missing_text_observer() {
    static MissingTextObserver observer;
    return observer;
}

[[noreturn]] void broken_catalog() {
    std::fputs("embedded translation catalog\n", stderr);
    std::abort();
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Replaces "Mac" and "Macs" with "PC" and "PCs" where they stand as words of their own; "iMac" and
// "MacBook" stay. Only ASCII letters and digits count as joined, so a "Mac" between Chinese
// characters is replaced too.
std::string rewrite_mac(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t found = value.find("Mac", pos);
        if (found == std::string_view::npos) break;
        out.append(value.substr(pos, found - pos));
        // An "s" is first taken as a plural; if another letter or digit follows it, the joined
        // test below keeps the original.
        const bool plural = found + 3 < value.size() && value[found + 3] == 's';
        const std::size_t after = found + 3 + (plural ? 1 : 0);
        const bool joined_before = found > 0 && is_ascii_alnum(value[found - 1]);
        const bool joined_after = after < value.size() && is_ascii_alnum(value[after]);
        if (joined_before || joined_after) {
            out.append("Mac");
            // Resumes right behind "Mac", so the "s" that was looked at is still copied.
            pos = found + 3;
        } else {
            out.append(plural ? "PCs" : "PC");
            pos = after;
        }
    }
    out.append(value.substr(pos));
    return out;
}

TranslationCatalog load_catalog(std::string_view code) {
    // With exceptions switched off, a parse failure gives a value that is not an object and ends
    // in the check below.
    const Json parsed = Json::parse(catalog_path_for(code), nullptr, false);
    if (!parsed.is_object()) broken_catalog();
    TranslationCatalog catalog;
    // Keeps the requested code even when the Italian file was used.
    catalog.language = std::string(code);
    catalog.entries.reserve(parsed.size());
    for (const auto& [source, value] : parsed.items()) {
        if (!value.is_string()) broken_catalog();
        // Only the translation is rewritten. The key must stay exactly as callers pass it to tr.
        catalog.entries.emplace(source, rewrite_mac(value.get_ref<const std::string&>()));
    }
    return catalog;
}

void install_catalog(TranslationCatalog catalog) {
    global_catalog() = std::move(catalog);
    ++installed_generation();
}

std::uint64_t catalog_generation() { return installed_generation(); }

// Null before the first install. The next install replaces the contents behind this pointer, so
// texts needed longer must be copied.
const TranslationCatalog* installed_catalog() {
    const auto& catalog = global_catalog();
    return catalog ? &*catalog : nullptr;
}

std::string current_language() {
    const TranslationCatalog* catalog = installed_catalog();
    return catalog ? catalog->language : "it";
}

namespace {

// The catalogue's entry for a key, heard as missing when there is none.
std::optional<std::string> entry_for(std::string_view key) {
    const TranslationCatalog* catalog = installed_catalog();
    if (!catalog) return std::nullopt;
    if (auto it = catalog->entries.find(std::string(key)); it != catalog->entries.end()) return it->second;
    const MissingTextObserver& observer = missing_text_observer();
    // Called on each failed lookup, repeats included, but not for an empty key or while no
    // catalogue is installed.
    if (observer && !key.empty()) observer(key);
    return std::nullopt;
}

}  // namespace

std::string tr(std::string_view source) { return entry_for(source).value_or(std::string(source)); }

// Looks up "context|source" as one key. A miss returns the bare source text and does not try the
// entry without context.
std::string tr_in(std::string_view context, std::string_view source) {
    return entry_for(std::string(context) + "|" + std::string(source)).value_or(std::string(source));
}

// The template is translated before it is filled, so a translation can reorder the arguments with
// "%2$@" and the like.
std::string tr_args(std::string_view source, const std::vector<DisplayArg>& args) {
    return format_placeholders(tr(source), args);
}

// There is one observer at a time; a new one replaces the last.
void observe_missing_texts(MissingTextObserver observer) { missing_text_observer() = std::move(observer); }

}  // namespace quillery
