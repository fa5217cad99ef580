// The release notes built into the program ("changelog.json"): one array of
// releases, each with its version, its date and its notes per UI language.
// The reader is strict: any fault anywhere makes the whole document unusable.
#pragma once

#include "core/error.h"

#include <date/date.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

struct ChangelogEntry {
    std::string version;
    std::string date;  // year-month-day as written
    // (language code, notes) in document order.
    std::vector<std::pair<std::string, std::vector<std::string>>> items;
};

// Unknown keys are skipped; a missing or repeated known key, a wrong type or
// anything after the array fails.
Result<std::vector<ChangelogEntry>> read_changelog(std::string_view text);

// The embedded asset's releases, or none when it is missing or unusable.
std::vector<ChangelogEntry> embedded_changelog();

// The notes in the UI language, else English, else Italian, else none. A
// language present with an empty list is used as it is.
std::vector<std::string> changelog_items(const ChangelogEntry& entry, std::string_view language);

// "Installata": the program's version text begins with the entry's version.
bool is_installed_release(std::string_view entry_version, std::string_view program_version);

// A readable date ("%Y-%m-%d", impossible dates refused) as its long label
// and the year; any other text as written.
std::string changelog_date_label(std::string_view date, std::string_view language);

// The offer's notes as bullet lines: split at line feeds, trimmed, leading
// "-", "*" and "•" removed, empty lines dropped.
std::vector<std::string> update_note_lines(std::string_view notes);

}  // namespace quillery
