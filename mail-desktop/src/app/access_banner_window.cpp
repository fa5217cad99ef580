/*
 * Shows one sign-in item at a time in a frameless window that takes no focus. The app keeps only a
 * weak pointer to the banner, in access.banner, and the hooks and the timer hold the app weakly in
 * turn, so neither keeps the other alive. A new item first removes the previous banner and is
 * tracked only once its native window exists.
 */
#include "app/access_banner_window.h"

#include "access_banner/access_banner.h"
#include "app/mail_app.h"
#include "app/tray_commands.h"
#include "qui/app.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillery {

void open_access_window(MailApp& app, const AccessItem& item) {
    push_recent_access_item(app.access.recent, item);
    rebuild_tray_menu(app);
    if (auto previous = app.access.banner.lock()) previous->remove_window();
    app.access.banner.reset();

    std::optional<QRect> area;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    std::weak_ptr<MailApp> weak_app = std::static_pointer_cast<MailApp>(app.shared_from_this());
    AccessBannerHooks hooks;
    hooks.open_link = [weak_app](const std::string& link) {
        if (auto owner = weak_app.lock(); owner && owner->hooks.open_web_link) owner->hooks.open_web_link(link);
    };
    hooks.on_closed = [weak_app] {
        if (auto owner = weak_app.lock()) owner->access.banner.reset();
    };
    auto banner = std::make_shared<AccessBanner>(item, std::move(hooks), app.executor);
    qui::WindowOptions options;
    options.title = QStringLiteral("Quillery");
    options.size = kAccessBannerSize;
    options.frameless = true;
    options.focusable = false;
    options.kind = qui::WindowKind::Banner;
    options.position = access_banner_origin(area);
    qui::Window& window = qui::App::get().open_window(banner, options);
    // Without a native window the function stops here: access.banner was emptied above, so nothing
    // is tracked and no timer is armed.
    if (!window.native_window()) {
        window.close();
        return;
    }
    banner->window = &window;
    app.access.banner = banner;
    std::weak_ptr<AccessBanner> weak_banner = banner;
    app.executor.after(kBannerLifetime, [weak_app, weak_banner] {
        auto shown = weak_banner.lock();
        if (!shown) return;
        shown->close_banner();
        auto owner = weak_app.lock();
        // A later item may have replaced this banner before the timer fired, so the slot is
        // emptied only if it still refers to the banner closed here.
        if (owner && owner->access.banner.lock() == shown) owner->access.banner.reset();
    });
}

void open_access_link_text(MailApp& app, const std::string& link) {
    open_checked_access_link(app.hooks.open_web_link, link);
}

}  // namespace quillery
