#include "app/mail_app_options.h"
#include "app/platform_hooks.h"
#include "notification_server.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// The test button goes through the desktop's notification service, whatever
// the sound and preview switches say.
TEST(TestNotificationOverDBus, TheButtonPostsOneThroughTheDesktopsServer) {
    quillery::testing::NotificationServer server;
    ASSERT_TRUE(server.registered()) << "run under dbus-run-session";
    SettingsWindow w(SettingsPage::Notifications, false, false, [](MailAppOptions& o) {
        o.hooks.post_notification = platform_desktop_hooks().post_notification;
        o.preferences.notify_sound = false;
        o.preferences.notify_preview = false;
    });
    w.window.click("notify-test");
    ASSERT_TRUE(server.wait_for(1));
    EXPECT_EQ(server.received()[0].summary, "Quillery");
    EXPECT_EQ(server.received()[0].body, "Così ti avviseremo quando arriva nuova posta.");
}

}  // namespace
}  // namespace quillery::test
