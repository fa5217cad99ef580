#include "settings/style_instructions.h"

#include "app/mail_app.h"
#include "i18n/translator.h"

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

void subscribe_style_instructions(MailApp& app) {
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    app.subscriptions.push_back(app.settings.style_instructions->subscribe([weak](const InputEvent& event) {
        auto self = weak.lock();
        if (!self || event != InputEvent::Changed) return;
        const std::string text = self->settings.style_instructions->input_text();
        if (text == self->preferences.ai_custom_instructions) return;
        self->preferences.ai_custom_instructions = text;
        self->save_preferences_with_toast();
        self->notify();
    }));
}

void retranslate_style_instructions_placeholder(MailApp& app) {
    app.settings.style_instructions->set_placeholder(tr(kPlaceholder));
    app.settings.style_instructions->notify();
}

}  // namespace quillery
