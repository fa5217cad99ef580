// The preference setters: each changes its preference through
// update_preferences, which saves, applies and reloads.
#include "shell/shell.h"

#include "shell/reading_zoom.h"

#include <algorithm>

namespace quillery {

namespace {

// Turns a row index into an enum value, so the enumerators must be numbered from 0 without gaps,
// in row order. An index past the end becomes the last value: pick<Appearance>(7, 3) gives value
// 2. `count` must be at least 1, because 0 - 1 wraps to a huge number and nothing would be
// clamped.
template <class E>
E pick(std::size_t index, std::size_t count) {
    return static_cast<E>(std::min(index, count - 1));
}

}  // namespace

// The count has to grow with the enum: with 3 left in place, a fourth value at index 3 would be
// stored as value 2.
void Shell::set_appearance(std::size_t i) { update_preferences([&](Preferences& p) { p.appearance = pick<Appearance>(i, 3); }); }
void Shell::set_accent(std::size_t i) { update_preferences([&](Preferences& p) { p.accent = pick<AccentColor>(i, 6); }); }
// The change holds `code` by reference and moves out of it, so update_preferences has to run it
// before returning, and only once.
void Shell::set_language(std::string code) { update_preferences([&](Preferences& p) { p.language = std::move(code); }); }
void Shell::set_notifications_enabled(bool on) { update_preferences([&](Preferences& p) { p.notifications_enabled = on; }); }
void Shell::set_remote_images(std::size_t i) {
    update_preferences([&](Preferences& p) {
        p.remote_images = pick<RemoteImages>(i, 2);
        // Derived from the choice in the same change, so the flag and the enum are saved together
        // and cannot disagree after this setter.
        p.remote_images_enabled = p.remote_images == RemoteImages::always;
    });
}
void Shell::set_launch_at_login(bool on) { update_preferences([&](Preferences& p) { p.launch_at_login = on; }); }
void Shell::set_start_screen(std::size_t i) { update_preferences([&](Preferences& p) { p.start_screen = pick<StartScreen>(i, 3); }); }
// Stored as given, with no range check here; the same goes for the other numeric setters that take
// no row index.
void Shell::set_sync_minutes(std::uint32_t minutes) { update_preferences([&](Preferences& p) { p.sync_minutes = minutes; }); }
void Shell::set_notify_sound(bool on) { update_preferences([&](Preferences& p) { p.notify_sound = on; }); }
void Shell::set_notify_preview(bool on) { update_preferences([&](Preferences& p) { p.notify_preview = on; }); }
void Shell::set_account_notifications(const std::string& account_id, bool enabled) {
    update_preferences([&](Preferences& p) {
        // The id is taken out before it may be added, so it is listed at most once: muting "a" in
        // [a, b] gives [b, a], and enabling it gives [b].
        std::erase(p.notify_muted_accounts, account_id);
        if (!enabled) p.notify_muted_accounts.push_back(account_id);
    });
}
void Shell::set_access_banner(bool on) { update_preferences([&](Preferences& p) { p.access_banner = on; }); }
void Shell::set_mark_read_delay(std::int32_t delay) { update_preferences([&](Preferences& p) { p.mark_read_delay = delay; }); }
void Shell::set_message_zoom(std::size_t i) {
    // The factor is stored, not the row, so a page that shows the choice has to map it back with
    // nearest_zoom_step. Index 9 is clamped to row 4 and stores 1.5.
    update_preferences([&](Preferences& p) { p.message_zoom = kZoomSteps[std::min<std::size_t>(i, kZoomSteps.size() - 1)].factor; });
}
void Shell::set_preview_lines(std::uint8_t lines) { update_preferences([&](Preferences& p) { p.preview_lines = lines; }); }
void Shell::set_show_sender_icons(bool on) { update_preferences([&](Preferences& p) { p.show_sender_icons = on; }); }
void Shell::set_awaiting_reply_days(std::uint32_t days) { update_preferences([&](Preferences& p) { p.awaiting_reply_days = days; }); }
void Shell::set_default_account(const std::string& account_id) {
    update_preferences([&](Preferences& p) {
        // An empty id clears the default account instead of storing an empty string.
        p.default_account = account_id.empty() ? std::nullopt : std::optional<std::string>(account_id);
    });
}
void Shell::set_check_attachments(bool on) { update_preferences([&](Preferences& p) { p.check_attachments = on; }); }
void Shell::set_check_subject(bool on) { update_preferences([&](Preferences& p) { p.check_subject = on; }); }
void Shell::set_quote_original(bool on) { update_preferences([&](Preferences& p) { p.quote_original = on; }); }
void Shell::set_undo_send_seconds(std::uint32_t s) { update_preferences([&](Preferences& p) { p.undo_send_seconds = s; }); }
void Shell::set_ai_enabled(bool on) { update_preferences([&](Preferences& p) { p.ai_enabled = on; }); }
void Shell::set_ai_summaries(bool on) { update_preferences([&](Preferences& p) { p.ai_summaries = on; }); }
void Shell::set_ai_use_style(bool on) { update_preferences([&](Preferences& p) { p.ai_use_style = on; }); }
void Shell::set_ai_length(std::size_t i) { update_preferences([&](Preferences& p) { p.ai_length = pick<AiLength>(i, 3); }); }
void Shell::set_ai_language(std::string language) {
    update_preferences([&](Preferences& p) { p.ai_language = std::move(language); });
}
void Shell::set_ai_creativity(std::size_t i) {
    update_preferences([&](Preferences& p) { p.ai_creativity = pick<AiCreativity>(i, 3); });
}
void Shell::set_labels_auto_catalogue(bool on) { update_preferences([&](Preferences& p) { p.labels_auto_catalogue = on; }); }
void Shell::set_updates_channel(std::size_t i) {
    update_preferences([&](Preferences& p) { p.updates_channel = pick<UpdatesChannel>(i, 2); });
}
void Shell::set_updates_automatic(bool on) { update_preferences([&](Preferences& p) { p.updates_automatic = on; }); }
void Shell::dismiss_notice(const std::string& notice_id) {
    update_preferences([&](Preferences& p) {
        // A repeated dismissal adds no second entry, though the preferences are still saved and
        // reloaded.
        if (std::find(p.dismissed_notices.begin(), p.dismissed_notices.end(), notice_id) == p.dismissed_notices.end())
            p.dismissed_notices.push_back(notice_id);
    });
}
// This id ends up in the saved list, so a changed spelling would count as a notice not yet
// dismissed.
void Shell::dismiss_home_ai_banner() { dismiss_notice("home.hideAIBanner"); }

}  // namespace quillery
