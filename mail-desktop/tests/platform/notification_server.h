// A small org.freedesktop.Notifications server for tests: it owns the name on
// the session bus (run the test under dbus-run-session), records every Notify
// call and answers with increasing ids.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace quillery::testing {

struct ReceivedNotification {
    QString app_name, app_icon, summary, body;
    QStringList actions;
    QVariantMap hints;
};

class NotificationServer : public QDBusVirtualObject {
public:
    // A connection of its own, so calls go through the bus daemon as from any server.
    NotificationServer() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notification-server")) {
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
                      bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
    }
    ~NotificationServer() override {
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus("notification-server");
    }

    bool registered() const { return registered_; }
    const std::vector<ReceivedNotification>& received() const { return received_; }

    // Runs the event loop until count notifications have arrived or the deadline passes.
    bool wait_for(std::size_t count, int timeout_ms = 10000) {
        QDeadlineTimer deadline(timeout_ms);
        while (received_.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return received_.size() >= count;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.Notifications") ||
            message.member() != QLatin1String("Notify") || message.arguments().size() != 8)
            return false;
        const QVariantList args = message.arguments();
        received_.push_back({args[0].toString(), args[2].toString(), args[3].toString(), args[4].toString(),
                             args[5].toStringList(), qdbus_cast<QVariantMap>(args[6])});
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(received_.size()))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    QDBusConnection bus_;
    bool registered_ = false;
    std::vector<ReceivedNotification> received_;
};

}  // namespace quillery::testing
