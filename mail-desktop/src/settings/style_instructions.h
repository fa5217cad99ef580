// The input of the standing instructions the local AI follows whenever it
// writes: every change is stored in the preferences at once.
#pragma once

#include "input/text_field.h"

namespace quillery {

class Shell;
struct SettingsState;

TextInputHandle new_style_instructions_input();
// Stores each edit that differs from the preference and saves the preferences.
void subscribe_style_instructions(SettingsState& settings, Shell& shell);
void retranslate_style_instructions_placeholder(SettingsState& settings);

}  // namespace quillery
