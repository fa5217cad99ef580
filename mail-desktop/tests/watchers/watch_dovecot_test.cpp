// The watchers against Dovecot: a delivery wakes the account's watcher, the
// inbox is synced alone and the new mail announced; once the account is
// removed its watcher ends.
#include "app/inbox_watching.h"
#include "engine_peers.h"
#include "shell_fixture.h"
#include "ui_queue.h"
#include "watchers/inbox_watchers.h"

#include <QDateTime>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

class ShellInboxWatch : public quillery::testing::EngineTest {
protected:
    // Runs held work and what it posts back until both are empty.
    void settle(ShellHarness& shell) {
        while (shell.manual.pending_work() > 0 || ui_->run_queued()) shell.manual.run_all();
    }
    bool listed(const std::string& user) { return peers_.doveadm({"who", user}).find(user) != std::string::npos; }
    // Each look-up is one doveadm run; a few hundred cover any start-up here.
    bool wait_until_listed(const std::string& user, bool expected) {
        for (int check = 0; check < 500; ++check)
            if (listed(user) == expected) return true;
        return false;
    }
    void deliver(const std::string& subject, int n) {
        const std::string date = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toStdString();
        peers_.deliver("alice", "From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: " + subject +
                                    "\r\nMessage-ID: <watch-" + std::to_string(n) + "@example.test>\r\nDate: " + date +
                                    "\r\n\r\nCiao.\r\n");
    }

    std::shared_ptr<UiQueue> ui_ = std::make_shared<UiQueue>();
};

TEST_F(ShellInboxWatch, ADeliveryIsSyncedAndAnnouncedAndTheRemovedAccountsWatcherEnds) {
    Account account = seed_account("alice");
    auto engine = std::make_shared<SyncEngine>();
    // The first fetch of a folder is its import, not new mail: done before watching, as a full sync would.
    deliver("Vecchia", 100);
    ASSERT_TRUE(engine->sync_folder(store_, stored_folder("alice", "INBOX")));
    ShellHarness shell(false, store_, [&](MailAppOptions& o) {
        o.transport = engine;
        o.executor.to_ui = [ui = ui_](std::function<void()> fn) { ui->push(std::move(fn)); };
        o.preferences.access_banner = false;
    });
    settle(shell);
    ASSERT_EQ(shell.app->accounts.size(), 1u);
    start_access_watch(*shell.app);
    ASSERT_TRUE(wait_until_listed("alice", true));

    // A delivery before the watch reached IDLE belongs to its starting state:
    // deliver again until the change comes in.
    bool woke = false;
    int delivered = 0;
    while (delivered < 20 && !woke) {
        deliver("Nuova " + std::to_string(delivered), delivered);
        ++delivered;
        woke = ui_->wait(5s);
    }
    ASSERT_TRUE(woke);
    ui_->run_queued();
    shell.manual.advance(400ms);
    settle(shell);
    ASSERT_EQ(shell.notifications.size(), 1u);
    // The unread mail the store held at start is not new: only the deliveries are announced.
    const DesktopNotification& note = shell.notifications.front();
    EXPECT_EQ(note.body.find("Vecchia"), std::string::npos) << note.body;
    if (delivered == 1) {
        EXPECT_EQ(note.title, "Bob");
        EXPECT_EQ(note.body, "Nuova 0");
    } else {
        EXPECT_EQ(note.title, std::to_string(delivered) + " nuovi messaggi");
    }
    EXPECT_TRUE(shell.app->inbox_watch.syncing.empty());

    ASSERT_TRUE(store_.delete_account(account.id));
    shell.app->reload_data();
    settle(shell);
    EXPECT_TRUE(shell.app->inbox_watch.watchers.empty());
    deliver("Ultima", 99);  // ends the wait in progress
    EXPECT_TRUE(wait_until_listed("alice", false)) << "the watcher's session has ended";
}

}  // namespace
}  // namespace quillery::test
