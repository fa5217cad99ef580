// The tray item on Linux desktops: a StatusNotifierItem with its menu
// exported over com.canonical.dbusmenu on the session bus. It is made only
// when a StatusNotifierWatcher reports a tray host; elsewhere there is none.
#pragma once

#include "platform/tray_menu.h"

#include <functional>
#include <memory>

class QDBusConnection;

namespace quillery {

// The item on the given connection, registered with the watcher; none when
// no watcher with a tray host answers. Chosen entries and a click on the
// item itself (as "open") come back on the UI thread through `on_chosen`.
std::shared_ptr<TrayPresenter> open_status_notifier(const QDBusConnection& bus,
                                                    std::function<void(const TrayItem&)> on_chosen);

}  // namespace quillery
