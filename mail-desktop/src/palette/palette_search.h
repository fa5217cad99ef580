// Which rows the command palette lists for the typed text, in which order and
// under which caption: found messages, the show-all row, destinations and
// labels in mail mode; options and pages in settings mode. Matching is a
// substring test on folded text; the order is fixed, never scored.
#pragma once

#include "input/text_field.h"
#include "shell/sections.h"
#include "models/message.h"
#include "qui/color.h"
#include "settings/settings_options.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillery {

class Shell;
struct PaletteState;

struct MessageResult {
    MailMessage message;
};
struct ShowAllResults {
    std::string query;
};
struct SectionEntry {
    Section section;
    const char* label;  // Italian source text
    const char* icon;
    const char* shortcut;  // key-binding form, or nullptr
};
struct NewMessage {};
struct LabelResult {
    std::string id;
    std::string name;
    qui::Hsla color;
};
struct SettingResult {
    const char* option;  // Italian source text, or nullptr for the page itself
    SettingsPage page;
};

using PaletteEntry = std::variant<MessageResult, ShowAllResults, SectionEntry, NewMessage, LabelResult, SettingResult>;

// "Messaggi", "Vai a", "Opzioni" or "Sezioni" (source texts).
const char* palette_group_caption(const PaletteEntry& entry);

std::vector<PaletteEntry> default_palette_entries();

const char* settings_page_title(SettingsPage page);
const char* settings_page_icon(SettingsPage page);
const char* settings_page_description(SettingsPage page);
std::span<const char* const> settings_page_keywords(SettingsPage page);

// The page's translated title, description or a keyword contains the folded text.
bool settings_page_matches(SettingsPage page, std::string_view text);

// Whether a row of the destination table stays for the typed text, already
// trimmed and folded: the new-message and section rows match on their
// translated, folded name as one contiguous run; rows of any other kind never.
bool palette_entry_matches(std::string_view folded_query, const PaletteEntry& entry);

// The rows for the palette's current text and mode; runs the message search
// (at most 7, cached per text and data revision) in mail mode.
std::vector<PaletteEntry> palette_results(PaletteState& palette, const Shell& shell, const TextInputHandle& palette_input);

// The palette's text, trimmed of Unicode white space.
std::string palette_query(const TextInputHandle& palette_input);

}  // namespace quillery
