// Opening a message against Dovecot: the body job of the reading pane fetches
// and stores the body once, a second opening in the same sync period asks
// nothing more, and after a sync the pane asks again.
#include "app/mail_app_options.h"
#include "engine_peers.h"
#include "reader/message_opening.h"
#include "view_harness.h"

#include <QDateTime>

namespace quillery::test {
namespace {

// Each test talks to a real server through the fixture's peers, and the fixture's store is the one
// the window works on.
class ReaderBodyFetch : public quillery::testing::EngineTest {
protected:
    // The subject also serves as the Message-ID, so it must differ between mails and hold no
    // spaces. The empty line after the headers is what starts the body.
    void deliver(const std::string& subject, const std::string& body) {
        const std::string date = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toStdString();
        peers_.deliver("alice", "From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: " + subject +
                                    "\r\nMessage-ID: <" + subject + "@example.test>\r\nDate: " + date +
                                    "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n");
    }
    // Reads the store afresh rather than trusting a copy in memory. A failed load and an unknown
    // id both give nullopt.
    std::optional<MailMessage> stored(const std::string& id) {
        MessageQuery query;
        query.folderId = stored_folder("alice", "INBOX").id;
        auto messages = store_.load_messages(query);
        if (!messages) return std::nullopt;
        // The loop variable is not const so that the match can be moved out; the list is dropped
        // right after.
        for (MailMessage& message : *messages)
            if (message.id == id) return std::move(message);
        return std::nullopt;
    }
};

TEST_F(ReaderBodyFetch, TheBodyIsFetchedOncePerSyncPeriodFromTheServer) {
    seed_account("alice");
    deliver("Preventivo", "Ciao Alice, ecco il preventivo.");
    deliver("Altro", "Secondo messaggio.");
    std::vector<MailMessage> headers = sync_messages("alice", "INBOX");
    ASSERT_EQ(headers.size(), 2u);
    // The sync brings headers only. Were the body already there, the opening below would have
    // nothing to fetch.
    ASSERT_FALSE(headers[0].bodyFetched);
    // Sharing store_ lets stored() see what the reading pane's job writes.
    ViewHarness shell(false, store_, [](MailAppOptions& o) {
        o.transport = std::make_shared<SyncEngine>();
        o.preferences.mark_read_delay = -1;
    });
    shell.settle();
    AppParts& app = *shell.app;

    // Selecting starts the job and sets the loading id at once; settle() then lets the job run to
    // its end.
    sync_reader_selection(app.reader, app, headers[0]);
    ASSERT_EQ(app.reader.body_loading_id, headers[0].id);
    shell.settle();
    EXPECT_FALSE(app.reader.body_loading_id);
    // The toast's text is read only when the expectation fails, that is, when there is a toast.
    EXPECT_FALSE(app.toast) << app.toast->text;
    const auto fetched = stored(headers[0].id);
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->bodyFetched);
    EXPECT_NE(fetched->textBody.value_or("").find("ecco il preventivo"), std::string::npos);

    // Moves the selection away, so that choosing the first message again counts as a new opening.
    sync_reader_selection(app.reader, app, headers[1]);
    shell.settle();
    sync_reader_selection(app.reader, app, headers[0]);  // the list's old copy, still without body
    // This copy still has bodyFetched false, so it is not the message's own flag that keeps a
    // second job from starting.
    EXPECT_FALSE(app.reader.body_loading_id);
    EXPECT_FALSE(app.job_status);

    sync_reader_selection(app.reader, app, headers[1]);
    // Ends the sync period. The same old copy, opened again, now starts a job even though its body
    // is in the store.
    app.finish_sync();
    shell.settle();
    sync_reader_selection(app.reader, app, headers[0]);
    EXPECT_EQ(app.reader.body_loading_id, headers[0].id);
    shell.settle();
    EXPECT_FALSE(app.toast);
}

}  // namespace
}  // namespace quillery::test
