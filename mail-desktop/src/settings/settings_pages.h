// The builders of the settings pages: each returns the page's blocks in order,
// read from the shell and the settings' state at every drawing; every change
// goes through a preference setter or another operation of the shell. The
// Labels, AI and assistants pages change other views' states through the
// context's `views` (the label editor, the model's install, the agents' policy).
#pragma once

#include "settings/settings_rows.h"

#include <memory>
#include <vector>

namespace quillery {


using SettingsBlocks = std::vector<qui::AnyElement>;

SettingsBlocks render_general_settings(const SettingsContext& context);
SettingsBlocks render_appearance_settings(const SettingsContext& context);
SettingsBlocks render_notifications_settings(const SettingsContext& context);
SettingsBlocks render_labels_settings(const SettingsContext& context);
SettingsBlocks render_reading_settings(const SettingsContext& context);
SettingsBlocks render_composing_settings(const SettingsContext& context);
SettingsBlocks render_ai_settings(const SettingsContext& context);
SettingsBlocks render_updates_settings(const SettingsContext& context);
SettingsBlocks render_support_settings(const SettingsContext& context);
SettingsBlocks render_assistants_settings(const SettingsContext& context);

// The header action of the Labels page (`settings-new-label`).
qui::AnyElement new_label_button(const SettingsContext& context);

}  // namespace quillery
