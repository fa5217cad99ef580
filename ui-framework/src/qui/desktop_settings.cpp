/*
 * Answers whether scroll bars should always show, and reads settings from the desktop portal over
 * D-Bus. A forced value wins; otherwise the platform is asked once and the result is kept for the
 * life of the process, false when there is no answer.
 */
#include "qui/desktop_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace qui {

namespace {

std::optional<bool>& permanent_override() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool desktop_wants_permanent_scroll_bars() {
    // Tested on each call and before the static below is initialised, so a forced value also
    // avoids the bus call.
    if (const auto forced = permanent_override()) return *forced;
    static const bool permanent = detail::read_permanent_scroll_bars().value_or(false);
    return permanent;
}

namespace testing {
void set_permanent_scroll_bars(std::optional<bool> permanent) { permanent_override() = permanent; }
}  // namespace testing

std::optional<QVariant> read_portal_setting(const QString& name_space, const QString& key) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    auto call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                               "org.freedesktop.portal.Settings", "Read");
    call << name_space << key;
    // Blocks the calling thread for up to 500 ms; an error or timeout counts as no answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariant value = reply.arguments().first();
    // The value arrives wrapped in one or two variants depending on the portal version.
    while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

#ifndef _WIN32
namespace detail {

// org.gnome.desktop.interface overlay-scrolling: false asks for bars that stay.
std::optional<bool> read_permanent_scroll_bars() {
    const auto value = read_portal_setting("org.gnome.desktop.interface", "overlay-scrolling");
    // A value of another type is no answer either.
    if (!value || value->typeId() != QMetaType::Bool) return std::nullopt;
    return !value->toBool();
}

}  // namespace detail
#endif

}  // namespace qui
