// The body job of the reading pane: the HTML document is made off the UI
// thread while the pane is loading, once per message and HTML, and a result
// that a newer selection replaced is dropped.
#include "app/mail_app_options.h"
#include "engine/offline_transport.h"
#include "reader/body_document.h"
#include "reader/message_opening.h"
#include "view_harness.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

struct BodyHarness {
    BodyHarness()
        : shell(false, std::nullopt, [](MailAppOptions& o) {
              o.preferences.mark_read_delay = -1;
              o.transport = std::make_shared<OfflineTransport>();
          }) {
        shell.settle();
    }
    AppParts& app() { return *shell.app; }
    MailMessage message(std::int64_t uid, std::string html) {
        MailMessage m = sample_message(sample_folder("a", "INBOX", FolderRole::inbox), uid);
        m.bodyFetched = true;
        m.htmlBody = std::move(html);
        return m;
    }
    ViewHarness shell;
};

TEST(BodyDocument, IsLoadingUntilItsJobAnswersAndIsMadeOncePerHtml) {
    BodyHarness h;
    const MailMessage m = h.message(1, "<p>Buongiorno</p>");
    EXPECT_TRUE(body_document(h.app(), h.app().reader, m).loading);
    EXPECT_FALSE(h.app().reader.document_cache);
    EXPECT_TRUE(body_document(h.app(), h.app().reader, m).loading);  // the same HTML: no second job
    ASSERT_EQ(h.shell.manual.pending_work(), 1u);
    h.shell.manual.run_all();
    const BodyDocument shown = body_document(h.app(), h.app().reader, m);
    ASSERT_TRUE(shown.document);
    EXPECT_FALSE(shown.loading);
    EXPECT_EQ(body_document(h.app(), h.app().reader, m).document, shown.document);
    EXPECT_EQ(h.shell.manual.pending_work(), 0u);
}

TEST(BodyDocument, ANewerSelectionDropsAStaleResult) {
    BodyHarness h;
    const MailMessage first = h.message(1, "<p>primo</p>"), second = h.message(2, "<p>secondo</p>");
    body_document(h.app(), h.app().reader, first);
    body_document(h.app(), h.app().reader, second);
    ASSERT_EQ(h.shell.manual.pending_work(), 2u);
    h.shell.manual.run_one();  // the first message's document comes late
    EXPECT_FALSE(h.app().reader.document_cache);
    EXPECT_TRUE(body_document(h.app(), h.app().reader, second).loading);
    h.shell.manual.run_one();
    ASSERT_TRUE(h.app().reader.document_cache);
    EXPECT_EQ(h.app().reader.document_cache->message_id, second.id);

    // Switching messages lets go of a job still running.
    const MailMessage third = h.message(3, "<p>terzo</p>");
    sync_reader_selection(h.app().reader, h.app(), third);
    body_document(h.app(), h.app().reader, third);
    sync_reader_selection(h.app().reader, h.app(), std::nullopt);
    h.shell.manual.run_all();
    EXPECT_FALSE(h.app().reader.document_cache);
}

TEST(BodyDocument, ANewRecordUnderTheSameIdAndLengthIsParsedAgain) {
    BodyHarness h;
    MailMessage message = h.message(1, "<p>vecchio</p>");
    body_document(h.app(), h.app().reader, message);
    h.shell.manual.run_all();
    const SharedMailDocument first = body_document(h.app(), h.app().reader, message).document;
    ASSERT_TRUE(first);
    message.htmlBody = "<p>nuovo!!</p>";  // same byte length, another record
    ASSERT_EQ(message.htmlBody->size(), std::string("<p>vecchio</p>").size());
    EXPECT_TRUE(body_document(h.app(), h.app().reader, message).loading);
    h.shell.manual.run_all();
    const SharedMailDocument second = body_document(h.app(), h.app().reader, message).document;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    message.htmlBody = "  \n ";  // blank: the plain body, and no document kept
    const BodyDocument blank = body_document(h.app(), h.app().reader, message);
    EXPECT_FALSE(blank.document);
    EXPECT_FALSE(blank.loading);
    EXPECT_FALSE(h.app().reader.document_cache);
}

}  // namespace
}  // namespace quillery::test
