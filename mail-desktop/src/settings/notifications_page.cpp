// The Notifications page: the new-mail notification with its sound, text and
// a test, the access banner, and a switch per account when there are several.
#include "settings/settings_pages.h"
#include "sender_icons/avatar.h"
#include "ui/button.h"

#include <algorithm>

namespace quillery {

namespace {

// The preferences list the muted accounts, not the notified ones. A newly added account is
// therefore notified without any entry, and an id left over from a removed account does no harm.
// With "b" in the list, "a" gives true and "b" gives false.
bool account_notified(const Preferences& p, const std::string& account_id) {
    return std::find(p.notify_muted_accounts.begin(), p.notify_muted_accounts.end(), account_id) ==
           p.notify_muted_accounts.end();
}

qui::AnyElement new_mail_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    // True while notifications are off. The rows that depend on them are then disabled but still
    // show their stored values, which apply again once notifications are back on.
    const bool dims = !p.notifications_enabled;
    std::vector<qui::AnyElement> rows;
    // The main switch is never disabled itself, or it could not be turned on again.
    rows.push_back(toggle_row(context, "notify-new-mail", "Avvisami quando arriva un messaggio",
                              "Solo per la posta in arrivo, non per quella che invii.", std::nullopt,
                              p.notifications_enabled, false,
                              [](Shell& shell, bool on, qui::Window&) { shell.set_notifications_enabled(on); }));
    rows.push_back(toggle_row(context, "notify-sound", "Suono", nullptr, std::nullopt, p.notify_sound, dims,
                              [](Shell& shell, bool on, qui::Window&) { shell.set_notify_sound(on); }));
    rows.push_back(toggle_row(context, "notify-preview", "Mostra mittente e oggetto",
                              "Se lo disattivi, la notifica dice solo quanti messaggi sono arrivati.", std::nullopt,
                              p.notify_preview, dims,
                              [](Shell& shell, bool on, qui::Window&) { shell.set_notify_preview(on); }));
    // Passed as enabled even when notifications are off; the overlay put around it in the next
    // statement handles that case.
    qui::AnyElement test = settings_button(context, "notify-test", tr_q("Invia prova"), ButtonVariant::Secondary,
                                           ButtonSize::Small, "bell", false,
                                           [](Shell& shell) { shell.send_test_notification(); });
    rows.push_back(settings_row(tr_q("Notifica di prova"), tr_q("Manda un avviso di esempio per controllare che arrivi."),
                                std::nullopt, disabled_overlay(std::move(test), dims)));
    return settings_section(tr_q("Nuova posta"), std::nullopt, std::move(rows));
}

qui::AnyElement access_section(const SettingsContext& context) {
    std::vector<qui::AnyElement> rows;
    // Not tied to the main notification switch: the banner can be turned on or off while new-mail
    // notifications are off.
    rows.push_back(toggle_row(
        context, "notify-access-banner", "Mostra codici di verifica e link di accesso",
        "Quando arriva un codice (OTP, Stripe, banca…) o un link per accedere, compare un riquadro al centro dello "
        "schermo: un clic copia il codice o apre il link.",
        std::nullopt, context.shell.user_preferences().access_banner, false,
        [](Shell& shell, bool on, qui::Window&) { shell.set_access_banner(on); }));
    return settings_section(tr_q("Codici e link di accesso"),
                            tr_q("Funziona anche se stai usando un'altra app: il codice non va digitato a mano."),
                            std::move(rows));
}

std::vector<qui::AnyElement> notification_account_rows(const SettingsContext& context) {
    const Shell& shell = context.shell;
    const Preferences& p = shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    for (const Account& account : shell.snapshot().accounts) {
        // The account's id is used twice, in the element id to keep the switches distinct and as
        // the value handed back to the callback, which captures nothing. The switch has the
        // opposite sense of the stored list: on means the account is not muted. It is disabled
        // while notifications as a whole are off.
        qui::AnyElement control = toggle_control(
            context, "notify-account-" + account.id, account_notified(p, account.id),
            !p.notifications_enabled, account.id,
            [](Shell& a, const std::string& id, bool on, qui::Window&) { a.set_account_notifications(id, on); });
        rows.push_back(settings_row_with_leading(qui::into_element(account_avatar(account, 28)),
                                                 QString::fromStdString(account.displayName),
                                                 QString::fromStdString(account.email), std::move(control)));
    }
    return rows;
}

}  // namespace

SettingsBlocks render_notifications_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(new_mail_section(context));
    blocks.push_back(access_section(context));
    // With a single mailbox the main switch already does the job, so the section needs at least
    // two: one account gives two blocks on the page, two accounts give three.
    if (context.shell.snapshot().accounts.size() >= 2)
        blocks.push_back(settings_section(tr_q("Caselle"),
                                          tr_q("Le caselle spente continuano a sincronizzarsi, ma senza avvisi."),
                                          notification_account_rows(context)));
    return blocks;
}

}  // namespace quillery
