/*
 * Puts an icon and its menu in the desktop tray by answering D-Bus calls on two object paths.
 * Opening first asks whether a tray host exists, then registers the marshalled types, claims a bus
 * name and announces it to the watcher. After that the host pulls: a new menu is only stored and
 * signalled with a higher revision, and the host reads it back through layout and property calls.
 * Menu ids are positions in the stored entries plus one, with 0 as the root, and a click travels
 * back to the handler by way of the UI thread.
 */
#include "platform/status_notifier.h"

#include "assets/embedded_assets.h"
#include "platform/app_identity.h"
#include "qui/executor.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariantMap>

namespace quillery {

namespace {

// Incoming calls are routed by comparing against these exact strings, and the item's Menu property
// hands out kMenuPath, so registration, routing and that property must agree.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// The longest tray_host_present waits, in milliseconds, before it takes silence to mean that there
// is no tray.
constexpr int kHostCheckTimeoutMs = 1000;

// One menu node: id, properties, children (the dbusmenu layout "(ia{sv}av)").
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// One entry's properties, as GetGroupProperties gives them ("(ia{sv})").
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// One icon picture: width, height, ARGB32 pixels in network byte order.
struct IconPixmap {
    int width = 0, height = 0;
    QByteArray pixels;
};

}  // namespace
}  // namespace quillery

// The namespaces are closed around these lines because the macro specialises a Qt template at
// global scope. They must come before the operators below, which already put a MenuNode into a
// QVariant.
Q_DECLARE_METATYPE(quillery::MenuNode)
Q_DECLARE_METATYPE(quillery::IconPixmap)
Q_DECLARE_METATYPE(quillery::MenuItemProperties)

namespace quillery {
namespace {

// Writes the whole subtree, since marshalling each child's variant calls this operator again. The
// order of the fields is the wire signature, so writer and reader must change together.
QDBusArgument& operator<<(QDBusArgument& arg, const MenuNode& node) {
    arg.beginStructure();
    arg << node.id << node.properties;
    // Naming the element type up front gives a node without children a correctly typed empty
    // array.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuNode& child : node.children) arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuNode& node) {
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    // Reading into a node that was used before must not add to its old children.
    node.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // The variant holds a structure that is still undecoded; the cast runs this operator on
        // it, and the recursion ends at nodes with an empty array.
        node.children.push_back(qdbus_cast<MenuNode>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& item) {
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const IconPixmap& icon) {
    arg.beginStructure();
    arg << icon.width << icon.height << icon.pixels;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, IconPixmap& icon) {
    arg.beginStructure();
    arg >> icon.width >> icon.height >> icon.pixels;
    arg.endStructure();
    return arg;
}

// The static initialiser runs once per process, however many notifiers are opened. Qt cannot
// marshal a custom type it has not been told about, so this must run before a notifier can answer
// calls. The list types need their own registration besides that of their elements.
void register_types() {
    static const bool done = [] {
        qDBusRegisterMetaType<MenuNode>();
        qDBusRegisterMetaType<IconPixmap>();
        qDBusRegisterMetaType<QList<IconPixmap>>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<QList<MenuItemProperties>>();
        return true;
    }();
    (void)done;
}

// The brand mark drawn at the sizes trays ask for most.
QList<IconPixmap> brand_pixmaps() {
    QList<IconPixmap> out;
    auto svg = embedded_asset("brand/mark.svg");
    // Without the embedded picture the notifier still starts, with an empty IconPixmap list.
    if (!svg) return out;
    QSvgRenderer renderer(QByteArray(svg->data(), static_cast<qsizetype>(svg->size())));
    for (int size : {22, 44}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        QByteArray pixels;
        pixels.reserve(size * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Writing alpha, red, green and blue byte by byte gives network order whatever the
                // machine's own order is. An opaque red pixel becomes ff ff 00 00, and the smaller
                // picture takes 22 * 22 * 4 = 1936 bytes.
                const QRgb p = image.pixel(x, y);
                pixels.append(static_cast<char>(qAlpha(p)));
                pixels.append(static_cast<char>(qRed(p)));
                pixels.append(static_cast<char>(qGreen(p)));
                pixels.append(static_cast<char>(qBlue(p)));
            }
        }
        out.push_back({size, size, pixels});
    }
    return out;
}

// The menu shows "_" as a mnemonic mark: names from mail must show as written.
QString menu_label(const std::string& text) {
    // For example "ann_b" is sent as "ann__b", which the menu draws as "ann_b"; a single
    // underscore would vanish and mark the b instead.
    QString label = QString::fromStdString(text);
    label.replace(QLatin1Char('_'), QLatin1String("__"));
    return label;
}

// A Label without text becomes a separator, and one with text a greyed line that cannot be
// clicked. Other kinds carry just their label, because dbusmenu takes a missing "enabled" as true.
QVariantMap entry_properties(const TrayItem& entry) {
    QVariantMap properties;
    if (entry.kind == TrayKind::Label && entry.label.empty()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), menu_label(entry.label));
    if (entry.kind == TrayKind::Label) properties.insert(QStringLiteral("enabled"), false);
    return properties;
}

class StatusNotifier final : public TrayPresenter, public QDBusVirtualObject {
public:
    StatusNotifier(QDBusConnection bus, std::function<void(const TrayItem&)> on_chosen)
        : bus_(std::move(bus)), on_chosen_(std::move(on_chosen)), icon_(brand_pixmaps()) {}
    // Also runs after a start that failed halfway. service_ is empty when the name was not
    // obtained, so a name this object does not hold is not released.
    ~StatusNotifier() override {
        bus_.unregisterObject(QString::fromLatin1(kItemPath));
        bus_.unregisterObject(QString::fromLatin1(kMenuPath));
        if (!service_.isEmpty()) bus_.unregisterService(service_);
    }

    // Both objects are in place before the watcher hears of the service, since a host may query
    // them as soon as it is announced. On false, whatever was already registered is left for the
    // destructor to withdraw.
    bool start() {
        // The process id keeps two running copies apart: process 4711 claims
        // org.kde.StatusNotifierItem-4711-1.
        service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
        if (!bus_.registerService(service_)) {
            service_.clear();
            return false;
        }
        if (!bus_.registerVirtualObject(QString::fromLatin1(kItemPath), this) ||
            !bus_.registerVirtualObject(QString::fromLatin1(kMenuPath), this))
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                           QStringLiteral("/StatusNotifierWatcher"),
                                                           QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        call << service_;
        // True means that the call was queued; the watcher's reply is not awaited.
        return bus_.send(call);
    }

    // The entries and revision are updated before the signal goes out, so a host that reacts with
    // GetLayout gets the new menu under the number it was told.
    void show_menu(const std::vector<TrayItem>& entries) override {
        entries_ = entries;
        ++revision_;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kMenuPath), QString::fromLatin1(kMenuInterface),
                                                         QStringLiteral("LayoutUpdated"));
        // The argument types form the signal's signature: an unsigned revision, then an int
        // parent, where 0 says that the whole tree changed.
        signal << revision_ << 0;
        bus_.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    // Returning false hands the call back to Qt as not handled. Property calls are sorted out
    // first because they carry their own interface name on either path.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        const QString path = message.path();
        const QString interface = message.interface();
        if (interface == QLatin1String(kPropertiesInterface)) return answer_properties(message, connection, path);
        if (path == QLatin1String(kItemPath) && interface == QLatin1String(kItemInterface))
            return answer_item(message, connection);
        if (path == QLatin1String(kMenuPath) && interface == QLatin1String(kMenuInterface))
            return answer_menu(message, connection);
        return false;
    }

private:
    QVariantMap item_properties() const {
        QVariantMap p;
        p.insert(QStringLiteral("Category"), QStringLiteral("Communications"));
        p.insert(QStringLiteral("Id"), QString::fromLatin1(kDesktopAppId.data(), qsizetype(kDesktopAppId.size())));
        p.insert(QStringLiteral("Title"), QString::fromLatin1(kProductName.data(), qsizetype(kProductName.size())));
        p.insert(QStringLiteral("Status"), QStringLiteral("Active"));
        p.insert(QStringLiteral("IconName"), QString());
        p.insert(QStringLiteral("IconPixmap"), QVariant::fromValue(icon_));
        // Tells the host that a primary click should call Activate, which answer_item turns into
        // OpenApp, and not open the menu.
        p.insert(QStringLiteral("ItemIsMenu"), false);
        // Sent as a D-Bus object path, which is a different wire type from a string.
        p.insert(QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kMenuPath))));
        return p;
    }

    QVariantMap menu_properties() const {
        QVariantMap p;
        p.insert(QStringLiteral("Version"), 3u);
        p.insert(QStringLiteral("TextDirection"), QStringLiteral("ltr"));
        p.insert(QStringLiteral("Status"), QStringLiteral("normal"));
        p.insert(QStringLiteral("IconThemePath"), QStringList());
        return p;
    }

    bool answer_properties(const QDBusMessage& message, const QDBusConnection& connection, const QString& path) {
        // The path alone picks the map, so any path but the item's gets the menu's properties.
        const QVariantMap all = path == QLatin1String(kItemPath) ? item_properties() : menu_properties();
        const QVariantList args = message.arguments();
        if (message.member() == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        if (message.member() == QLatin1String("Get") && args.size() == 2) {
            const auto it = all.find(args[1].toString());
            if (it == all.end()) {
                connection.send(message.createErrorReply(QDBusError::UnknownProperty, args[1].toString()));
            } else {
                // Get has to wrap its single value in a variant; in GetAll's map the values are
                // wrapped by the map's own marshalling.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*it))));
            }
            return true;
        }
        return false;
    }

    bool answer_item(const QDBusMessage& message, const QDBusConnection& connection) {
        const QString member = message.member();
        if (member == QLatin1String("Activate") || member == QLatin1String("SecondaryActivate")) {
            // Stands for no stored entry, so clicking the icon works even before the first
            // show_menu. ContextMenu and Scroll do nothing but still get the empty reply below.
            choose(TrayItem{TrayKind::OpenApp, 0, {}});
        } else if (member != QLatin1String("ContextMenu") && member != QLatin1String("Scroll")) {
            return false;
        }
        connection.send(message.createReply());
        return true;
    }

    // Builds a flat tree from the current entries: with three of them the root has id 0 and the
    // children have ids 1, 2 and 3.
    MenuNode layout() const {
        MenuNode root;
        root.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        for (std::size_t i = 0; i < entries_.size(); ++i)
            root.children.push_back({static_cast<int>(i + 1), entry_properties(entries_[i]), {}});
        return root;
    }

    bool answer_menu(const QDBusMessage& message, const QDBusConnection& connection) {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("GetLayout")) {
            // A missing argument reads as 0, so such a call gets the root.
            const int parent = args.value(0).toInt();
            MenuNode node = layout();
            // Entries have no children, so any other parent is answered as a leaf. An id outside
            // the entries comes back with no properties and without an error.
            if (parent != 0) {
                node = {};
                node.id = parent;
                if (parent > 0 && static_cast<std::size_t>(parent) <= entries_.size())
                    node.properties = entry_properties(entries_[static_cast<std::size_t>(parent - 1)]);
            }
            connection.send(message.createReply({QVariant(revision_), QVariant::fromValue(node)}));
        } else if (member == QLatin1String("Event")) {
            const int id = args.value(0).toInt();
            // Other events and ids outside the entries are acknowledged without effect. The test
            // for id > 0 also protects the index below: id 0 would give -1, which wraps to a huge
            // size_t.
            if (args.value(1).toString() == QLatin1String("clicked") && id > 0 &&
                static_cast<std::size_t>(id) <= entries_.size())
                choose(entries_[static_cast<std::size_t>(id - 1)]);
            connection.send(message.createReply());
        } else if (member == QLatin1String("AboutToShow")) {
            // False says that the menu needs no refresh before it opens, as show_menu has already
            // announced each change.
            connection.send(message.createReply(QVariant(false)));
        } else if (member == QLatin1String("GetGroupProperties")) {
            QList<MenuItemProperties> found;
            // Ids that match no entry are left out: with three entries, a request for 0, 2 and 9
            // returns the properties of 2 alone.
            for (int id : qdbus_cast<QList<int>>(args.value(0)))
                if (id > 0 && static_cast<std::size_t>(id) <= entries_.size())
                    found.push_back({id, entry_properties(entries_[static_cast<std::size_t>(id - 1)])});
            connection.send(message.createReply(QVariant::fromValue(found)));
        } else {
            return false;
        }
        return true;
    }

    // The job holds its own copies of handler and entry and no pointer to this object, so it stays
    // valid even if the menu is replaced or the notifier destroyed before it runs.
    void choose(TrayItem entry) {
        auto handler = on_chosen_;
        qui::run_on_ui([handler, entry = std::move(entry)] {
            if (handler) handler(entry);
        });
    }

    QDBusConnection bus_;
    std::function<void(const TrayItem&)> on_chosen_;
    QList<IconPixmap> icon_;
    std::vector<TrayItem> entries_;
    // Raised by each show_menu and sent with both the signal and the layout; unsigned because that
    // is its type on the wire.
    unsigned revision_ = 0;
    // Holds the claimed bus name, and is empty before start and after a failed claim.
    QString service_;
};

bool tray_host_present(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                       QStringLiteral("/StatusNotifierWatcher"),
                                                       QString::fromLatin1(kPropertiesInterface), QStringLiteral("Get"));
    call << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the caller but keeps processing events, so other UI code can run during the wait. A
    // timeout or a missing watcher comes back as an error message, which the next line treats as
    // no host.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, kHostCheckTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Get returns the property inside a D-Bus variant, which must be unwrapped before the
    // conversion to bool.
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toBool();
}

}  // namespace

std::shared_ptr<TrayPresenter> open_status_notifier(const QDBusConnection& bus,
                                                    std::function<void(const TrayItem&)> on_chosen) {
    // Checked before anything is registered, so a desktop without a tray host gets a null result
    // and no bus name is claimed.
    if (!bus.isConnected() || !tray_host_present(bus)) return nullptr;
    register_types();
    auto item = std::make_shared<StatusNotifier>(bus, std::move(on_chosen));
    // Dropping the only reference here runs the destructor, which undoes a partial start.
    if (!item->start()) return nullptr;
    return item;
}

}  // namespace quillery
