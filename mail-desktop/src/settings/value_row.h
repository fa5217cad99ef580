// Rows that show a fact (a version, an address, a time) with an optional copy
// button. Which value was copied last is one field of the settings state, so
// at most one button shows its check mark, for 1.5 s after its copy.
#pragma once

#include "settings/settings_rows.h"

#include <chrono>
#include <string>

namespace quillery {

inline constexpr std::chrono::milliseconds kCopiedMarkDuration{1500};

// `key` names the value; its copy button is "{key}-copy". The title is shown as given.
qui::AnyElement value_row(const SettingsContext& context, std::string key, QString title, QString value, bool copyable);

// Marks `key` as the value just copied and clears the mark 1.5 s later unless
// another copy replaced it meanwhile.
void mark_copied(SettingsState& settings, Shell& shell, std::string key);

// Writes one plain-text entry to the system clipboard.
void copy_plain_text(const QString& text);

}  // namespace quillery
