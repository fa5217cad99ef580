/*
 * Builds the record of a desktop notification and sends it over the session bus as a Notify call.
 * The record's id comes from the wall clock and a process-wide counter, the only state kept
 * between calls. Posting turns the title and body into call arguments, with the body escaped and
 * the sound choice sent as a hint. The id stays on this side: it is not among the arguments.
 */
#include "platform/system_notification.h"

#include "platform/app_identity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>

namespace quillery {

namespace {

std::atomic<std::uint64_t> notification_counter{0};

// Takes the length from the view, so the text need not end in a null byte.
QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Servers read the body as a small markup language; names and subjects from
// mail are text, so a tag in them must show as written and never be fetched.
QString plain_body(const std::string& body) {
    QString text = qstring(body);
    // The ampersand must go first. Replaced last, it would also hit the entities made from the
    // brackets, and "<b>" would end as "&amp;lt;b&amp;gt;" instead of "&lt;b&gt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QVariantMap notification_hints(NotificationSound sound) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), qstring(kDesktopAppId));
    hints.insert(QStringLiteral("category"), QStringLiteral("email.arrived"));
    if (sound == NotificationSound::NewMail)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-email"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    return hints;
}

}  // namespace

std::string notification_id(std::int64_t utc_milliseconds, std::uint64_t counter) {
    return "new-mail-" + std::to_string(utc_milliseconds) + "-" + std::to_string(counter);
}

SystemNotification make_notification(std::string title, std::string body) {
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // fetch_add returns the value before the increment, so the first id of a process ends in "-0".
    // Relaxed order is enough, since only the number itself has to be unique.
    const std::uint64_t counter = notification_counter.fetch_add(1, std::memory_order_relaxed);
    return {notification_id(now.time_since_epoch().count(), counter), std::move(title), std::move(body), {}};
}

Result<void> post_system_notification(const SystemNotification& notification, NotificationSound sound) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return fail("no session bus for notifications: " + bus.lastError().message().toStdString());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QStringList actions;  // none, by design
    const int server_default_timeout = -1;
    // Order and types must match the Notify signature. The 0u is the id to replace, meaning a new
    // notification, and the title goes unescaped because only the body is read as markup.
    call << qstring(kProductName) << 0u << qstring(kDesktopAppId) << qstring(notification.title)
         << plain_body(notification.body) << actions << notification_hints(sound) << server_default_timeout;
    if (!bus.send(call)) return fail("notification not sent: " + bus.lastError().message().toStdString());
    return {};
}

}  // namespace quillery
