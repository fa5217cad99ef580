// The preference setters: each changes its preference, saves the file at
// once, applies appearance and language, and reloads.
#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "tasks/task_editor.h"
#include "labels/label_editor.h"
#include "mailbox/filter_editor.h"
#include "qui/app.h"
#include "sender_icons/favicons.h"
#include "settings/style_instructions.h"

#include <algorithm>
#include <array>

namespace quillery {

namespace {

// Doubles as catalogue key and as the text compared with the store's error in save_failure_text.
// If the two wordings drift apart, the toast says the same thing twice.
constexpr std::string_view kSaveFailed = "Impossibile salvare le preferenze";

// The toast of a failed save: its lead text once, also when the store's
// error already says it (a failed rename does).
std::string save_failure_text(const Error& error) {
    if (error.message() == kSaveFailed) return tr_error(error);
    return tr(kSaveFailed) + ": " + tr_error(error);
}

// The note under the launch-at-login switch, in the current language.
std::string launch_failure_text(const Error& error) {
    return tr_args("Non è stato possibile cambiare l'avvio automatico: %@.", {tr_error(error)});
}

}  // namespace

// A failed save only raises a toast. The changed preferences stay in memory and in force for this
// run.
void MailApp::save_preferences_with_toast() {
    if (auto saved = save_preferences(preferences, paths.preferences_path); !saved)
        show_toast(save_failure_text(saved.error()), ToastKind::Error);
}

// Writes the autostart entry first and changes the preference only if that worked, so the switch
// never claims what the system refused. A missing hook counts as a failure. A demo skips the
// system and changes just its preference.
void MailApp::switch_launch_at_login(bool on) {
    if (!is_demo) {
        Result<void> written = hooks.register_autostart ? hooks.register_autostart(on)
                                                        : Result<void>(fail("avvio automatico non disponibile"));
        if (!written) {
            // The error is kept beside its text so that retranslate_after_language_change can word
            // the note again in another language.
            settings.launch_error = written.error();
            settings.launch_status = launch_failure_text(written.error());
            notify();
            return;
        }
    }
    settings.launch_error.reset();
    settings.launch_status.reset();
    set_launch_at_login(on);
}

void MailApp::update_preferences(const std::function<void(Preferences&)>& change) {
    // Has to be copied before the change runs, as it is the only record of the old language to
    // compare with.
    const std::string language_before = preferences.language;
    change(preferences);
    save_preferences_with_toast();
    apply_appearance(preferences, system_dark);
    sender_icons::set_favicons_enabled(preferences.remote_images_enabled);
    if (preferences.language != language_before) retranslate_after_language_change();
    reload_data();
    for (qui::Window* open : qui::App::get().windows()) open->notify();
    notify();
}

// Inputs hold their placeholder as finished text, so a new language doesn't reach them by a
// redraw; each must be set again. An input added with a translated placeholder needs a line here.
void MailApp::retranslate_after_language_change() {
    search_input->set_placeholder(tr("Cerca nella posta"));
    search_input->notify();
    retranslate_form_placeholders(0);
    retranslate_task_placeholders(task_editor);
    retranslate_style_instructions_placeholder(settings);
    style_view.contact_search->set_placeholder(tr("Cerca contatto"));
    style_view.contact_search->notify();
    label_editor.name->set_placeholder(tr("es. Fatture"));
    label_editor.description->set_placeholder(tr(kLabelDescriptionPlaceholder));
    palette_input->set_placeholder(tr("Cerca nella posta"));
    retranslate_filter_placeholders(mailbox);
    if (settings.launch_error) settings.launch_status = launch_failure_text(*settings.launch_error);
    if (on_language_change) on_language_change();
}

}  // namespace quillery
