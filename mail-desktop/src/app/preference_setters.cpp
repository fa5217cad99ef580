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
#include "settings/reading_zoom.h"
#include "settings/style_instructions.h"

#include <algorithm>
#include <array>

namespace quillery {

namespace {

template <class E>
E pick(std::size_t index, std::size_t count) {
    return static_cast<E>(std::min(index, count - 1));
}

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

void MailApp::save_preferences_with_toast() {
    if (auto saved = save_preferences(preferences, paths.preferences_path); !saved)
        show_toast(save_failure_text(saved.error()), ToastKind::Error);
}

void MailApp::switch_launch_at_login(bool on) {
    if (!is_demo) {
        Result<void> written = hooks.register_autostart ? hooks.register_autostart(on)
                                                        : Result<void>(fail("avvio automatico non disponibile"));
        if (!written) {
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

void MailApp::retranslate_after_language_change() {
    search_input->set_placeholder(tr("Cerca nella posta"));
    search_input->notify();
    retranslate_form_placeholders(0);
    retranslate_task_placeholders(*this);
    retranslate_style_instructions_placeholder(*this);
    style_view.contact_search->set_placeholder(tr("Cerca contatto"));
    style_view.contact_search->notify();
    label_editor.name->set_placeholder(tr("es. Fatture"));
    label_editor.description->set_placeholder(tr(kLabelDescriptionPlaceholder));
    palette_input->set_placeholder(tr("Cerca nella posta"));
    retranslate_filter_placeholders(*this);
    if (settings.launch_error) settings.launch_status = launch_failure_text(*settings.launch_error);
    if (on_language_change) on_language_change();
}

void MailApp::set_appearance(std::size_t i) { update_preferences([&](Preferences& p) { p.appearance = pick<Appearance>(i, 3); }); }
void MailApp::set_accent(std::size_t i) { update_preferences([&](Preferences& p) { p.accent = pick<AccentColor>(i, 6); }); }
void MailApp::set_language(std::string code) { update_preferences([&](Preferences& p) { p.language = std::move(code); }); }
void MailApp::set_notifications_enabled(bool on) { update_preferences([&](Preferences& p) { p.notifications_enabled = on; }); }
void MailApp::set_remote_images(std::size_t i) {
    update_preferences([&](Preferences& p) {
        p.remote_images = pick<RemoteImages>(i, 2);
        p.remote_images_enabled = p.remote_images == RemoteImages::always;
    });
}
void MailApp::set_launch_at_login(bool on) { update_preferences([&](Preferences& p) { p.launch_at_login = on; }); }
void MailApp::set_start_screen(std::size_t i) { update_preferences([&](Preferences& p) { p.start_screen = pick<StartScreen>(i, 3); }); }
void MailApp::set_sync_minutes(std::uint32_t minutes) { update_preferences([&](Preferences& p) { p.sync_minutes = minutes; }); }
void MailApp::set_notify_sound(bool on) { update_preferences([&](Preferences& p) { p.notify_sound = on; }); }
void MailApp::set_notify_preview(bool on) { update_preferences([&](Preferences& p) { p.notify_preview = on; }); }
void MailApp::set_account_notifications(const std::string& account_id, bool enabled) {
    update_preferences([&](Preferences& p) {
        std::erase(p.notify_muted_accounts, account_id);
        if (!enabled) p.notify_muted_accounts.push_back(account_id);
    });
}
void MailApp::set_access_banner(bool on) { update_preferences([&](Preferences& p) { p.access_banner = on; }); }
void MailApp::set_mark_read_delay(std::int32_t delay) { update_preferences([&](Preferences& p) { p.mark_read_delay = delay; }); }
void MailApp::set_message_zoom(std::size_t i) {
    update_preferences([&](Preferences& p) { p.message_zoom = kZoomSteps[std::min<std::size_t>(i, kZoomSteps.size() - 1)].factor; });
}
void MailApp::set_preview_lines(std::uint8_t lines) { update_preferences([&](Preferences& p) { p.preview_lines = lines; }); }
void MailApp::set_show_sender_icons(bool on) { update_preferences([&](Preferences& p) { p.show_sender_icons = on; }); }
void MailApp::set_awaiting_reply_days(std::uint32_t days) { update_preferences([&](Preferences& p) { p.awaiting_reply_days = days; }); }
void MailApp::set_default_account(const std::string& account_id) {
    update_preferences([&](Preferences& p) {
        p.default_account = account_id.empty() ? std::nullopt : std::optional<std::string>(account_id);
    });
}
void MailApp::set_check_attachments(bool on) { update_preferences([&](Preferences& p) { p.check_attachments = on; }); }
void MailApp::set_check_subject(bool on) { update_preferences([&](Preferences& p) { p.check_subject = on; }); }
void MailApp::set_quote_original(bool on) { update_preferences([&](Preferences& p) { p.quote_original = on; }); }
void MailApp::set_undo_send_seconds(std::uint32_t s) { update_preferences([&](Preferences& p) { p.undo_send_seconds = s; }); }
void MailApp::set_ai_enabled(bool on) { update_preferences([&](Preferences& p) { p.ai_enabled = on; }); }
void MailApp::set_ai_summaries(bool on) { update_preferences([&](Preferences& p) { p.ai_summaries = on; }); }
void MailApp::set_ai_use_style(bool on) { update_preferences([&](Preferences& p) { p.ai_use_style = on; }); }
void MailApp::set_ai_length(std::size_t i) { update_preferences([&](Preferences& p) { p.ai_length = pick<AiLength>(i, 3); }); }
void MailApp::set_ai_language(std::string language) {
    update_preferences([&](Preferences& p) { p.ai_language = std::move(language); });
}
void MailApp::set_ai_creativity(std::size_t i) {
    update_preferences([&](Preferences& p) { p.ai_creativity = pick<AiCreativity>(i, 3); });
}
void MailApp::set_labels_auto_catalogue(bool on) { update_preferences([&](Preferences& p) { p.labels_auto_catalogue = on; }); }
void MailApp::set_updates_channel(std::size_t i) {
    update_preferences([&](Preferences& p) { p.updates_channel = pick<UpdatesChannel>(i, 2); });
}
void MailApp::set_updates_automatic(bool on) { update_preferences([&](Preferences& p) { p.updates_automatic = on; }); }
void MailApp::dismiss_notice(const std::string& notice_id) {
    update_preferences([&](Preferences& p) {
        if (std::find(p.dismissed_notices.begin(), p.dismissed_notices.end(), notice_id) == p.dismissed_notices.end())
            p.dismissed_notices.push_back(notice_id);
    });
}
void MailApp::dismiss_home_ai_banner() { dismiss_notice("home.hideAIBanner"); }

}  // namespace quillery
