/*
 * Posts new-mail notifications through the platform's own hook and reads them back from a D-Bus
 * server that the test itself registers. The texts are thus checked as they arrive over the bus,
 * not as the app hands them on.
 */
#include "app/platform_hooks.h"
#include "notification_server.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

MailMessage arrived(std::string from, std::string subject, std::string snippet) {
    MailMessage m = sample_message(sample_folder("a", "INBOX", FolderRole::inbox), 7, std::move(subject));
    m.fromName = std::move(from);
    m.snippet = std::move(snippet);
    return m;
}

TEST(NewMailOverDBus, TheDesktopsServerReceivesTitleAndBody) {
    // The harness sets its recording hook before it runs this callback, so the platform's hook
    // replaces it.
    ShellHarness h(false, std::nullopt, [](MailAppOptions& o) { o.hooks.post_notification = platform_desktop_hooks().post_notification; });
    quillery::testing::NotificationServer server;
    ASSERT_TRUE(server.registered()) << "run under dbus-run-session";
    h.app->notify_new_mail({arrived("Giulia Bianchi", "Preventivo nuovo sito e logo", "Buongiorno, vi scrivo")});
    h.app->notify_new_mail({arrived("A", "Uno", ""), arrived("B", "Due", "")});
    ASSERT_TRUE(server.wait_for(2));
    EXPECT_EQ(server.received()[0].summary, "Giulia Bianchi");
    EXPECT_EQ(server.received()[0].body, "Preventivo nuovo sito e logo\nBuongiorno, vi scrivo");
    EXPECT_EQ(server.received()[0].hints.value("sound-name").toString(), "message-new-email");
    // Two messages in one call make one notification, titled with their count.
    EXPECT_EQ(server.received()[1].summary, "2 nuovi messaggi");
    EXPECT_EQ(server.received()[1].body, "A: Uno\nB: Due");
}

}  // namespace
}  // namespace quillery::test
