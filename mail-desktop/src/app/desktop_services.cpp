// Notifications for new mail and the test notification.
#include "app/desktop_services.h"

#include "app/mail_app.h"
#include "core/unicode.h"
#include "i18n/translator.h"

#include <algorithm>

namespace quillery {

namespace {

// A display name made only of whitespace counts as missing, so the address is shown instead;
// otherwise the name is returned trimmed.
std::string sender_of(const MailMessage& message) {
    if (message.fromName) {
        const std::string_view name = unicode::trim(*message.fromName);
        if (!name.empty()) return std::string(name);
    }
    return message.fromAddress;
}

}  // namespace

// Steps over a lead byte and then over its continuation bytes (10xxxxxx), so a character is not
// cut in half. With "èa" and a count of 1, the bytes C3 A8 are taken together and end stops at 2.
// A text shorter than count comes back whole.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t end = 0, seen = 0;
    while (end < text.size() && seen < count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ++seen;
    }
    return std::string(text.substr(0, end));
}

std::optional<DesktopNotification> new_mail_notification(const std::vector<MailMessage>& messages,
                                                         const Preferences& preferences,
                                                         const std::vector<Account>& accounts) {
    if (!preferences.notifications_enabled) return std::nullopt;
    std::vector<const MailMessage*> kept;
    for (const MailMessage& m : messages) {
        const auto& muted = preferences.notify_muted_accounts;
        if (std::find(muted.begin(), muted.end(), m.accountId) == muted.end()) kept.push_back(&m);
    }
    if (kept.empty()) return std::nullopt;
    DesktopNotification note;
    note.sound = preferences.notify_sound;
    // Messages of muted accounts are already left out, so five arrivals with two of them muted are
    // announced as three.
    const auto n = static_cast<std::int64_t>(kept.size());
    if (n == 1 && preferences.notify_preview) {
        const MailMessage& m = *kept.front();
        note.title = sender_of(m);
        std::string subject = unicode::is_blank(m.subject) ? tr("(nessun oggetto)") : m.subject;
        // With a single account the prefix would tell the reader nothing.
        if (accounts.size() > 1) {
            for (const Account& account : accounts)
                if (account.id == m.accountId) subject = account.displayName + " · " + subject;
        }
        // The preview line only when the message's text is known (its body was fetched).
        note.body = std::move(subject);
        if (const std::string preview = first_characters(m.snippet, 140); !unicode::is_blank(preview))
            note.body += "\n" + preview;
        return note;
    }
    // A single message also gets here when previews are off: the title is then "Nuovo messaggio"
    // and the body stays empty, so neither sender nor subject is shown.
    note.title = n == 1 ? tr("Nuovo messaggio") : tr_args("%lld nuovi messaggi", {n});
    if (preferences.notify_preview) {
        // At most three messages are listed, while the title gives the full count: of five
        // messages, two are counted but not listed.
        for (std::size_t i = 0; i < kept.size() && i < 3; ++i) {
            if (i) note.body += "\n";
            note.body += sender_of(*kept[i]) + ": " + kept[i]->subject;
        }
    }
    return note;
}

void MailApp::notify_new_mail(const std::vector<MailMessage>& messages) {
    if (is_demo) return;
    auto note = new_mail_notification(messages, preferences, accounts);
    // Having nothing to announce and having no hook both end here; calling an unset std::function
    // would throw.
    if (!note || !hooks.post_notification) return;
    hooks.post_notification(*note);
}

// The same whatever the switches say: the sample shows that notifications
// arrive, and the new-mail sound stays with new mail.
void MailApp::send_test_notification() {
    if (!hooks.post_notification) return;
    hooks.post_notification({"Quillery", tr("Così ti avviseremo quando arriva nuova posta."), false});
}

}  // namespace quillery
