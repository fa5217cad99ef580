// Translation of the Italian source texts into the current UI language.
// The catalogue is a UI-thread global: installed by the preference applier,
// read by every view while it renders.
#pragma once

#include "i18n/placeholders.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillery {

struct EmbeddedFile;

struct TranslationCatalog {
    std::string language;  // the code exactly as load_catalog received it
    std::unordered_map<std::string, std::string> entries;
};

// The nine catalogues built into the program ("locales/<code>.json").
std::span<const EmbeddedFile> embedded_catalog_files();

// Builds the catalogue for a code: "en", "de", "es", "fr", "ja", "nl",
// "pt-BR" and "zh-Hans" select their own texts, every other code the Italian
// ones. A broken built-in catalogue is a defect of the build and stops the
// program.
TranslationCatalog load_catalog(std::string_view code);

// Replaces "Mac" (and "Macs") standing as a word of its own by "PC" ("PCs").
std::string rewrite_mac(std::string_view value);

void install_catalog(TranslationCatalog catalog);
const TranslationCatalog* installed_catalog();
// Counts the catalogues installed so far: what is derived from the installed
// catalogue is made again when it changes.
std::uint64_t catalog_generation();

// The installed catalogue's language, or "it" when none is installed.
std::string current_language();

// The translation of a source text, or the text itself; "%" is left alone.
std::string tr(std::string_view source);

// The translation of a source text that means two things, in one of its
// contexts ("Annulla" is Undo in the Edit menu and Cancel on a button): the
// entry "<context>|<source>", else the source text itself.
std::string tr_in(std::string_view context, std::string_view source);

// The translation (or the source text) with its placeholders filled.
std::string tr_args(std::string_view source, const std::vector<DisplayArg>& args);

// Hears every non-empty source text that reaches `tr` or `tr_args` while a
// catalogue without an entry for it is installed: the language checks of the
// tests record the texts a catalogue still lacks. Nothing listens otherwise;
// an empty observer stops listening.
using MissingTextObserver = std::function<void(std::string_view source)>;
void observe_missing_texts(MissingTextObserver observer);

}  // namespace quillery
