// The tray item on a private session bus: absent without a tray host; with
// one it registers, serves its menu and reports the entry clicked.
#include "platform/status_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

// A StatusNotifierWatcher with a host, on a connection of its own.
class TrayWatcher : public QDBusVirtualObject {
public:
    TrayWatcher() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "tray-watcher")) {
        // Claiming the name fails when another process on the bus already owns it; the object is
        // then not registered either, and registered() tells the test to stop.
        registered_ = bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
                      bus_.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this);
    }
    // Connections are kept by name, and connectToBus hands back an existing one, so the name is
    // released here to let a later watcher start with a fresh connection.
    ~TrayWatcher() override {
        bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus("tray-watcher");
    }
    bool registered() const { return registered_; }
    QDBusConnection& bus() { return bus_; }

    // Calls are told apart by member name alone. Every property Get is answered with true, which
    // is enough for an item asking whether a tray host is present. Returning false leaves the call
    // to Qt, which answers it with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Get")) {
            // A property Get replies with a variant, so the bool is wrapped in QDBusVariant
            // instead of being sent bare.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
            return true;
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            items.push_back(message.arguments().value(0).toString());
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    // Calls the item from the host's side and waits (bounded) for the answer.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& member,
                      const QVariantList& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, member);
        message.setArguments(args);
        // The tray item lives on this same thread, so a blocking call would stop the very event
        // loop that has to answer it. The call's own limit of 5 seconds is shorter than the loop's
        // 10, so a silent item normally ends as an error reply rather than an unfinished call.
        QDBusPendingCall pending = bus_.asyncCall(message, 5000);
        QDeadlineTimer deadline(10000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return pending.reply();
    }
    // Returns at the deadline as well, without saying so, which is why callers assert their
    // condition again afterwards.
    void pump_until(const std::function<bool()>& done) {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    std::vector<QString> items;

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

// Qt allows one application object per process, so the tests share this one. It keeps references
// to argc and argv, hence the statics, and it picks its platform plugin while being constructed,
// so the variable has to be set before that.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "status_notifier_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the tray icon is drawn, nothing is shown
    static QGuiApplication application(argc, argv);
    return application;
}

// Covers the cases the menu has to render: a label with text, a clickable code whose name contains
// an underscore, an empty label that becomes a separator, and an ordinary entry.
std::vector<TrayItem> sample_menu() {
    return {{TrayKind::Label, 0, "Codici e link di accesso"}, {TrayKind::CopyCode, 0, "Copia 482 913 · Conto_Web"},
            {TrayKind::Label, 0, ""}, {TrayKind::OpenApp, 0, "Apri Quillery"}};
}

TEST(StatusNotifier, AbsentWithoutATrayHost) {
    app();
    // No TrayWatcher exists in this test, so the bus has no tray host unless the surrounding
    // session provides one; run it on a private bus.
    EXPECT_FALSE(open_status_notifier(QDBusConnection::sessionBus(), [](const TrayItem&) {}));
}

TEST(StatusNotifier, RegistersServesItsMenuAndReportsTheClickedEntry) {
    app();
    TrayWatcher watcher;
    ASSERT_TRUE(watcher.registered()) << "run under dbus-run-session";
    std::vector<TrayItem> chosen;
    // The callback writes to chosen, which is declared first and so outlives the tray.
    auto tray = open_status_notifier(QDBusConnection::sessionBus(), [&](const TrayItem& e) { chosen.push_back(e); });
    ASSERT_TRUE(tray);
    // The registration reaches the watcher as a bus message, so the event loop has to run before
    // items can be read.
    watcher.pump_until([&] { return !watcher.items.empty(); });
    ASSERT_EQ(watcher.items.size(), 1u);
    // The item registered under its own bus name, and that name is the address for all the calls
    // below.
    const QString service = watcher.items.front();
    EXPECT_TRUE(service.startsWith("org.kde.StatusNotifierItem-"));
    tray->show_menu(sample_menu());

    QDBusMessage menu = watcher.call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                     {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
    ASSERT_EQ(menu.type(), QDBusMessage::ReplyMessage) << menu.errorMessage().toStdString();
    EXPECT_EQ(qvariant_cast<QDBusVariant>(menu.arguments().value(0)).variant().value<QDBusObjectPath>().path(),
              "/MenuBar");

    // The arguments ask for the tree below id 0, the root, with -1 for unlimited depth and an
    // empty list for all properties. In the reply, argument 0 is the revision and argument 1 the
    // layout.
    QDBusMessage layout = watcher.call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                       {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    const QDBusArgument root = layout.arguments().value(1).value<QDBusArgument>();
    int root_id = -1;
    QVariantMap root_properties;
    // The reads must follow the wire order: an id, a property map, then an array of children. Each
    // child is a variant that wraps the same structure again, and its own array of children is
    // left unread because these entries have no submenus.
    root.beginStructure();
    root >> root_id >> root_properties;
    root.beginArray();
    std::vector<std::pair<int, QVariantMap>> children;
    while (!root.atEnd()) {
        QDBusVariant child_variant;
        root >> child_variant;
        const QDBusArgument child = child_variant.variant().value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        child.beginStructure();
        child >> id >> properties;
        child.endStructure();
        children.emplace_back(id, properties);
    }
    root.endArray();
    root.endStructure();
    EXPECT_EQ(root_id, 0);
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0].second.value("enabled").toBool(), false);
    // In a menu label a single underscore marks the access key, so the one in Conto_Web must be
    // doubled to be shown as a character.
    EXPECT_EQ(children[1].second.value("label").toString(), QString::fromUtf8("Copia 482 913 · Conto__Web"));
    EXPECT_EQ(children[2].second.value("type").toString(), "separator");

    // The arguments are the entry's id, the event name, its data and a timestamp. The id is taken
    // from the layout just read, because the item is free to number its entries as it likes.
    QDBusMessage clicked = watcher.call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                        {children[1].first, QStringLiteral("clicked"),
                                         QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
    // A reply to the call does not prove that the callback has run, so the test waits for the
    // choice itself.
    watcher.pump_until([&] { return !chosen.empty(); });
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].kind, TrayKind::CopyCode);
}

}  // namespace
}  // namespace quillery::testing
