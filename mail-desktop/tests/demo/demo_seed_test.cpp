/*
 * Fills an in-memory store with the demo data once, then reads it back through the store's own
 * queries and checks it area by area: accounts and folders, inbox messages, sent mail, tasks,
 * labels, agent records and the outbox. The tests share that store, and the one that seeds again
 * expects the counts to stay as they were. The seeded dates are relative to the moment of seeding,
 * so they are compared as ages against a time read just before it. Exact counts and body lengths
 * are pinned, so a change to the demo content has to be matched here.
 */
#include "demo/demo_seed.h"

#include "access/agent_policy_setting.h"
#include "composer/composer_state.h"
#include "style/style_profile_setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

using namespace quillery;
using namespace std::chrono_literals;

// One seeded in-memory store for the whole suite; the seed is read-only after.
class DemoSeed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto opened = open_memory_store();
        ASSERT_TRUE(opened);
        store_ = new MailArchive(*opened);
        // Read before the seed runs, so a date the seed sets to its own current time cannot fall
        // before it, rounding aside. The age checks allow five seconds for the gap between the two
        // readings.
        before_ = utc_now();
        auto seeded = seed_demo_data(*store_);
        ASSERT_TRUE(seeded) << seeded.error().full();
    }
    // If the store could not be opened the pointer is still null, and deleting null does nothing.
    static void TearDownTestSuite() { delete store_; }

    static std::vector<MailMessage> messages(const std::string& folder_id) {
        MessageQuery query;
        query.folderId = folder_id;
        return store_->load_messages(query).value();
    }
    static std::vector<MailMessage> unified_inbox() {
        MessageQuery query;
        query.role = FolderRole::inbox;
        return store_->load_messages(query).value();
    }
    // The whole subject must match, and the first match wins. The result refers into the list
    // passed in, so that list has to be a named variable that outlives it, not a temporary. A
    // missing subject throws with its text instead of dereferencing the end iterator.
    static const MailMessage& by_subject(const std::vector<MailMessage>& list, std::string_view subject) {
        auto it = std::find_if(list.begin(), list.end(), [&](const MailMessage& m) { return m.subject == subject; });
        if (it == list.end()) throw std::runtime_error("no message " + std::string(subject));
        return *it;
    }

    static inline MailArchive* store_ = nullptr;
    static inline UtcTime before_{};
};

TEST_F(DemoSeed, AccountsAndFolders) {
    const auto accounts = store_->load_accounts().value();
    // An assertion that stops the test, because the lines below index the list up to 2.
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].id, "demo-studio");
    EXPECT_TRUE(accounts[0].displayName.ends_with(" · Lavoro"));
    EXPECT_EQ(accounts[0].provider, MailProvider::aruba);
    EXPECT_EQ(accounts[0].colorHex, "#34A181");
    EXPECT_EQ(accounts[1].id, "demo-gmail");
    EXPECT_EQ(accounts[1].displayName, "Gmail · Personale");
    EXPECT_EQ(accounts[1].imapHost, provider_preset(MailProvider::gmail)->imapHost);
    EXPECT_EQ(accounts[2].displayName, "iCloud · Famiglia e amici");
    EXPECT_EQ(accounts[2].colorHex, "#B15CF0");
    // Rounding down to the millisecond can put a stored time just before the reference: with a
    // reference of 0.1239 s, a sync at that instant is stored as 0.123 s, which is still later
    // than 0.1229 s.
    for (const Account& a : accounts) EXPECT_TRUE(a.lastSyncAt && *a.lastSyncAt >= before_ - 1ms);  // stored to the millisecond

    const auto folders = store_->load_folders(std::nullopt).value();
    ASSERT_EQ(folders.size(), 18u);
    // Keyed by folder id, so the checks do not depend on the order folders are loaded in; a
    // missing id makes the lookup throw. The three inbox totals, 11 + 5 + 2, give the 18 messages
    // the unified inbox test expects.
    std::map<std::string, std::int64_t> totals;
    for (const Folder& f : folders) totals[f.id] = f.totalCount;
    EXPECT_EQ(totals.at("demo-studio|INBOX"), 11);
    EXPECT_EQ(totals.at("demo-gmail|INBOX"), 5);
    EXPECT_EQ(totals.at("demo-icloud|INBOX"), 2);
    EXPECT_EQ(totals.at("demo-studio|Sent"), 10);
    // One sum covers the remaining folders, so a message seeded into a folder not named above
    // shows up here.
    std::int64_t elsewhere = 0;
    for (const auto& [id, total] : totals)
        if (!id.ends_with("|INBOX") && id != "demo-studio|Sent") elsewhere += total;
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(DemoSeed, UnifiedInboxHoldsEighteenMessagesEightUnread) {
    const auto inbox = unified_inbox();
    ASSERT_EQ(inbox.size(), 18u);
    // The unread count is taken twice, from the loaded messages and from the store's own counting
    // query, and the two must agree.
    EXPECT_EQ(std::count_if(inbox.begin(), inbox.end(), [](const MailMessage& m) { return !m.isSeen; }), 8);
    EXPECT_EQ(store_->count_unread(std::nullopt, FolderRole::inbox).value(), 8);

    const MailMessage& first = by_subject(inbox, "Preventivo nuovo sito e logo");
    EXPECT_EQ(first.id, "demo-studio|INBOX|101");
    EXPECT_EQ(first.messageId, "<demo101@demo.quillery.invalid>");
    EXPECT_EQ(first.toList.at(0).address, "chiara@studiolucciola.it");
    // The age is in seconds: 14 minutes is 840, so anything from 835 to 845 passes.
    EXPECT_NEAR(std::chrono::duration<double>(before_ - first.date).count(), 14 * 60, 5);
    EXPECT_TRUE(first.textBody && first.bodyFetched && !first.snippet.empty());
}

TEST_F(DemoSeed, MessagesCarryTheirBodiesAttachmentsAndFlags) {
    const auto inbox = unified_inbox();
    const MailMessage& offer = by_subject(inbox, "Richiesta di offerta – grafica della stagione 2027");
    ASSERT_EQ(offer.attachments.size(), 1u);
    // The extra parentheses keep the preprocessor from splitting the braced value at its commas
    // into several macro arguments.
    EXPECT_EQ(offer.attachments[0], (AttachmentInfo{"2", "Brief_stagione_2027.pdf", "application/pdf", 482000}));
    EXPECT_TRUE(offer.hasAttachments);
    EXPECT_EQ(offer.ccList.size(), 1u);

    const MailMessage& flyer = by_subject(inbox, "Volantino: la tipografia non accetta il file");
    EXPECT_TRUE(!flyer.isSeen && flyer.isFlagged && flyer.ccList.size() == 1);
    const MailMessage& reminder = by_subject(inbox, "Sollecito fattura 145/2026");
    EXPECT_TRUE(reminder.isSeen && reminder.isFlagged && reminder.isAnswered);

    const MailMessage& newsletter = by_subject(inbox, "Novità di ottobre: carte e colori d'autunno");
    EXPECT_FALSE(newsletter.textBody);
    // Lengths are in bytes, not characters, so an accented letter written in UTF-8 counts as two.
    EXPECT_EQ(newsletter.htmlBody->size(), 976u);
    EXPECT_FALSE(newsletter.snippet.empty()) << "the snippet comes from the HTML";

    // Takes only messages with both an HTML and a plain text body, which leaves out the newsletter
    // checked above. Sorting makes the comparison independent of load order.
    std::vector<std::size_t> html_sizes;
    for (const MailMessage& m : inbox)
        if (m.htmlBody && m.textBody) html_sizes.push_back(m.htmlBody->size());
    std::sort(html_sizes.begin(), html_sizes.end());
    EXPECT_EQ(html_sizes, (std::vector<std::size_t>{622, 727, 786, 814, 854, 1314}));

    for (const MailMessage& m : inbox) {
        if (m.subject.find("Tavolozza") == std::string::npos) continue;
        // Both bodies are dereferenced, so such a message must have the two of them, and each must
        // carry the same link. Looping over pointers avoids copying the texts.
        for (const auto* body : {&*m.textBody, &*m.htmlBody})
            EXPECT_NE(body->find("/auth/magic?token=Fh3TwQ8nJe5ZaB1rUy6GkP0s"), std::string::npos);
    }
    const MailMessage& code = by_subject(inbox, "Il tuo codice di accesso");
    EXPECT_EQ(code.accountId, "demo-gmail");
    EXPECT_NE(code.textBody->find("617 205"), std::string::npos);
}

TEST_F(DemoSeed, SentMailAndTheStyleLearntFromIt) {
    const auto sent = messages("demo-studio|Sent");
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const MailMessage& m) { return m.subject.starts_with("Re: "); }), 8);
    // The first message is 2 days old and the last 11, which also shows that the query returns the
    // newest first.
    EXPECT_NEAR(std::chrono::duration<double>(before_ - sent.front().date).count(), 2 * 86400, 5);
    EXPECT_NEAR(std::chrono::duration<double>(before_ - sent.back().date).count(), 11 * 86400, 5);
    EXPECT_EQ(sent.back().uid, 128);

    const auto profile = load_style_profile(*store_, style_profile_setting_key).value();
    ASSERT_TRUE(profile);
    // Equal to the number of sent messages above: the profile claims to be learnt from exactly
    // those.
    EXPECT_EQ(profile->analyzedCount, 10u);
    ASSERT_TRUE(profile->aiSummary);
    EXPECT_EQ(profile->aiSummary->size(), 437u);
}

TEST_F(DemoSeed, TasksLabelsAndAgentTraces) {
    auto tasks = store_->load_tasks(true).value();
    ASSERT_EQ(tasks.size(), 9u);
    // The numbered checks below mean positions by sort order, so the test sorts for itself and
    // does not rely on the order of loading.
    std::sort(tasks.begin(), tasks.end(), [](const TaskItem& a, const TaskItem& b) { return a.sortOrder < b.sortOrder; });
    EXPECT_EQ(tasks[0].createdBy, "Quillery AI");
    EXPECT_FALSE(tasks[0].notes.empty());
    EXPECT_EQ(tasks[0].sourceMessageId, "demo-studio|INBOX|101");
    EXPECT_EQ(tasks[1].createdBy, "claude-code");
    EXPECT_TRUE(tasks[1].dueDate && *tasks[1].dueDate < before_) << "overdue";
    EXPECT_EQ(tasks[2].priority, TaskPriority::urgent);
    EXPECT_EQ(tasks[2].status, TaskStatus::doing);
    EXPECT_EQ(tasks[4].createdBy, "codex");
    EXPECT_FALSE(tasks[6].estimatedMinutes);
    EXPECT_FALSE(tasks[7].dueDate);
    EXPECT_FALSE(tasks[7].sourceMessageId);
    EXPECT_EQ(tasks[8].status, TaskStatus::done);
    ASSERT_TRUE(tasks[8].completedAt);
    // 1200 minutes, so the task was completed 20 hours before the seed.
    EXPECT_NEAR(std::chrono::duration<double>(before_ - *tasks[8].completedAt).count(), 1200 * 60, 5);
    // The first task was already seen to have notes, so a count of one means no other task has
    // them.
    EXPECT_EQ(std::count_if(tasks.begin(), tasks.end(), [](const TaskItem& t) { return !t.notes.empty(); }), 1);

    const auto labels = store_->load_labels().value();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].name, "Clienti");
    EXPECT_EQ(labels[3].colorHex, "#B15CF0");
    // The store answers with label ids per message; the loop turns this round into messages per
    // label. A message with two labels counts under both, and a label with none reads as 0 instead
    // of throwing.
    const auto assigned = store_->labels_for_messages(unified_inbox(), false).value();
    std::map<std::string, int> per_label;
    for (const auto& [message, ids] : assigned)
        for (const auto& id : ids) ++per_label[id];
    EXPECT_EQ(per_label[labels[0].id], 4);
    EXPECT_EQ(per_label[labels[1].id], 2);
    EXPECT_EQ(per_label[labels[2].id], 2);
    EXPECT_EQ(per_label[labels[3].id], 3);

    const auto policy = agent_policy_from_json_text(*store_->get_setting(agent_policy_setting_key).value()).value();
    EXPECT_EQ(policy.mode, AgentAccessMode::timed);
    // An empty list, not an absent one: no account until the user picks some.
    EXPECT_EQ(policy.allowedAccountIds, std::optional<std::set<std::string>>(std::set<std::string>{}));
    // The operands are swapped compared with the age checks because this time lies ahead: 2700
    // minutes is 45 hours after the seed.
    EXPECT_NEAR(std::chrono::duration<double>(*policy.until - before_).count(), 2700 * 60, 5);

    const auto drafts = store_->load_agent_drafts(DraftStatus::pending).value();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].agentName, "claude-code");
    EXPECT_EQ(drafts[0].subject, "Re: Preventivo nuovo sito e logo");
    EXPECT_EQ(drafts[0].body.size(), 135u);
    // The draft answers the same message that the first task points to, so the demo tells one
    // connected story.
    EXPECT_EQ(drafts[0].inReplyToMessageId, "demo-studio|INBOX|101");

    // The limit of 10 is above the expected 5, so surplus entries would show in the size check.
    const auto audit = store_->load_agent_audit(10).value();  // newest first
    ASSERT_EQ(audit.size(), 5u);
    EXPECT_EQ(audit[0].tool, "search_messages");
    EXPECT_FALSE(audit[0].allowed);
    EXPECT_TRUE(audit[0].summary.ends_with(": accesso negato (disattivato)"));
    EXPECT_EQ(audit[4].tool, "list_messages");
    EXPECT_TRUE(audit[4].allowed);
}

TEST_F(DemoSeed, TheOutboxStartsEmpty) { EXPECT_TRUE(store_->load_outbox().value().empty()); }

// A second seed must succeed and add no rows. It runs on the shared store, so duplicates would
// also upset the counts of any test that runs after it.
TEST_F(DemoSeed, SeedingAgainChangesNothing) {
    ASSERT_TRUE(seed_demo_data(*store_));
    EXPECT_EQ(store_->load_accounts().value().size(), 3u);
    EXPECT_EQ(unified_inbox().size(), 18u);
    EXPECT_EQ(store_->load_tasks(true).value().size(), 9u);
    EXPECT_EQ(store_->load_agent_audit(10).value().size(), 5u);
    EXPECT_TRUE(store_->load_outbox().value().empty());
}

}  // namespace
