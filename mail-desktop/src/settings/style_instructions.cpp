/*
 * Feeds the edits of a three-row text input into the AI instructions preference. The input must
 * sit in the settings state before the subscription is made; from then on each changed text that
 * differs from the preference is stored, saved and followed by a redraw. After a language change
 * only the placeholder has to be looked up again.
 */
#include "settings/style_instructions.h"

#include "i18n/translator.h"
#include "settings/settings_state.h"
#include "shell/shell.h"

namespace quillery {

namespace {

constexpr const char* kPlaceholder =
    "es. Non usare emoji. Ai clienti nuovi dai sempre del Lei. Chiudi con «Un saluto, Arvino».";

}  // namespace

TextInputHandle new_style_instructions_input() {
    TextInputOptions options;
    options.placeholder = tr(kPlaceholder);
    options.rows = 3;
    options.multiline = true;
    return qui::make_entity<TextInput>(options);
}

void subscribe_style_instructions(SettingsState& settings, Shell& shell) {
    shell.keep_subscription(settings.style_instructions->subscribe([ref = view_ref(shell, settings)](const InputEvent& event) {
        if (event != InputEvent::Changed) return;
        ref([](Shell& self, SettingsState& state) {
            const std::string text = state.style_instructions->input_text();
            // Text equal to the stored preference stops here, so it causes no save and no redraw.
            if (text == self.user_preferences().ai_custom_instructions) return;
            self.user_preferences().ai_custom_instructions = text;
            self.save_preferences_with_toast();
            self.redraw();
        });
    }));
}

void retranslate_style_instructions_placeholder(SettingsState& settings) {
    settings.style_instructions->set_placeholder(tr(kPlaceholder));
    settings.style_instructions->notify();
}

}  // namespace quillery
