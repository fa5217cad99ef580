// Talks to a real session bus: the test runs under dbus-run-session.
#include "platform/system_notification.h"

#include "notification_server.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using quillery::NotificationSound;
using quillery::testing::NotificationServer;

// One application for the whole run: the session bus connection belongs to it.
void ensure_application() {
    // QCoreApplication keeps a reference to argc, so the variable has to live as long as the
    // application does.
    static int argc = 0;
    // Made on the first call and never deleted, so later tests in the process reuse it; Qt allows
    // one application object at a time.
    static QCoreApplication* app = new QCoreApplication(argc, nullptr);
    (void)app;
}

TEST(NotificationRecord, IdsFollowTheFormatAndNeverRepeat) {
    EXPECT_EQ(quillery::notification_id(1765800000123, 7), "new-mail-1765800000123-7");
    // A set drops duplicates, so its size equals the number of rounds only if no two ids were
    // alike.
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        const auto notification = quillery::make_notification("t", "b");
        // Thirteen digits fit a time in milliseconds, as in 1765800000123; the counter after it
        // tells apart ids made within the same millisecond.
        EXPECT_TRUE(std::regex_match(notification.id, std::regex("new-mail-[0-9]{13}-[0-9]+"))) << notification.id;
        EXPECT_TRUE(notification.actions.empty());
        ids.insert(notification.id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

TEST(SystemNotification, ReachesTheDesktopsNotificationServer) {
    ensure_application();
    NotificationServer server;
    // The server must hold its name on the bus before anything is posted, or the posts below would
    // have no receiver.
    ASSERT_TRUE(server.registered()) << "run under dbus-run-session";

    ASSERT_TRUE(quillery::post_system_notification(
        quillery::make_notification("Giulia Bianchi", "Studio · Preventivo nuovo sito e logo\nBuongiorno, vi scrivo"),
        NotificationSound::NewMail));
    ASSERT_TRUE(quillery::post_system_notification(quillery::make_notification("3 nuovi messaggi", ""),
                                                   NotificationSound::Silent));
    // Both notifications have to arrive before received() is indexed; the ASSERT ends the test
    // rather than let [0] or [1] reach past the end.
    ASSERT_TRUE(server.wait_for(2));

    const auto& first = server.received()[0];
    EXPECT_EQ(first.app_name, "Quillery");
    EXPECT_EQ(first.summary, "Giulia Bianchi");
    EXPECT_EQ(first.body, "Studio · Preventivo nuovo sito e logo\nBuongiorno, vi scrivo");
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_EQ(first.hints.value("sound-name").toString(), "message-new-email");
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "quillery");

    const auto& second = server.received()[1];
    EXPECT_EQ(second.summary, "3 nuovi messaggi");
    EXPECT_EQ(second.body, "");
    // Silent leaves out the sound name and also sets suppress-sound, so both halves are checked.
    EXPECT_FALSE(second.hints.contains("sound-name"));
    EXPECT_TRUE(second.hints.value("suppress-sound").toBool());
}

TEST(SystemNotification, MarkupInMailTextIsShownAsText) {
    ensure_application();
    NotificationServer server;
    ASSERT_TRUE(server.registered());
    ASSERT_TRUE(quillery::post_system_notification(
        quillery::make_notification("<b>Anna</b>", "Offerta <img src=\"http://t.example/p.gif\"> & co"),
        NotificationSound::Silent));
    ASSERT_TRUE(server.wait_for(1));
    // Only the body is escaped. The summary keeps its angle brackets as typed, while in the body <
    // becomes &lt; and & becomes &amp;, with the double quotes left alone.
    EXPECT_EQ(server.received()[0].summary, "<b>Anna</b>");
    EXPECT_EQ(server.received()[0].body, "Offerta &lt;img src=\"http://t.example/p.gif\"&gt; &amp; co");
}

}  // namespace
