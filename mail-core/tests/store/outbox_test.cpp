/*
 * Follows outbox rows through their states and checks which calls may change them, then does the
 * same for Sent copies kept per account. A queued row must be claimed before it is sent; claiming
 * moves it to sending, and from there it is marked accepted, updated, or failed by recovery.
 * Claim, cancel, requeue and mark calls return a bool inside the result: false means the row was
 * absent or in the wrong state, which is not an error. Some tests set states by raw SQL to reach
 * rows the calls would not produce.
 */
#include <gtest/gtest.h>

#include "store_builders.h"

namespace quillery {
namespace {

using testing::exec;

// Status, error and acceptedAt keep their defaults, so the row starts out queued and unaccepted.
// createdAt is fixed, so two items built from the same arguments compare equal to each other and
// to the stored row.
OutboxItem item(const std::string& id, const std::string& send_at) {
    OutboxItem i;
    i.id = id;
    i.accountId = "a1";
    i.sendAt = testing::at(send_at);
    i.createdAt = testing::at("2024-05-01 09:00:00");
    i.subject = "Oggetto";
    i.recipients = "luca@example.com";
    i.mail = "{}";
    i.composer = "{}";
    return i;
}

// Inserting `late` first shows that the list is ordered by sendAt, not by insertion.
TEST(Outbox, OrderReplaceClaimAndCancel) {
    testing::StoreWithAccount store;
    EXPECT_TRUE(store->load_outbox()->empty());
    ASSERT_TRUE(store->insert_outbox_item(item("late", "2024-05-01 10:05:00")));
    ASSERT_TRUE(store->insert_outbox_item(item("early", "2024-05-01 10:00:00")));
    auto listed = *store->load_outbox();
    EXPECT_EQ(listed[0].id, "early");
    EXPECT_EQ(listed[0], item("early", "2024-05-01 10:00:00"));

    auto replaced = item("late", "2024-05-01 11:00:00");
    replaced.status = OutboxStatus::failed;
    replaced.error = "x";
    // Inserting an existing id replaces the whole row, status and error included.
    ASSERT_TRUE(store->insert_outbox_item(replaced));
    EXPECT_EQ(**store->outbox_item("late"), replaced);
    EXPECT_FALSE(*store->outbox_item("none"));

    // A claim succeeds once, which keeps two senders from taking the same mail. The second try
    // finds the row sending, and `late` is failed, so both are refused.
    EXPECT_TRUE(*store->claim_outbox_item("early"));
    EXPECT_FALSE(*store->claim_outbox_item("early"));
    EXPECT_FALSE(*store->claim_outbox_item("late"));
    // A row being sent cannot be cancelled and stays in the table, while the failed one can be
    // removed.
    EXPECT_FALSE(*store->cancel_outbox_item("early"));
    EXPECT_TRUE(*store->outbox_item("early"));
    EXPECT_TRUE(*store->cancel_outbox_item("late"));

    // The two optionals behave differently when empty: no time keeps the stored sendAt, but no
    // error text clears the stored error, as the second update shows.
    ASSERT_TRUE(store->update_outbox_status("early", OutboxStatus::failed, std::string("SMTP"), std::nullopt));
    auto failed = **store->outbox_item("early");
    EXPECT_EQ(failed.status, OutboxStatus::failed);
    EXPECT_EQ(failed.sendAt, testing::at("2024-05-01 10:00:00"));
    ASSERT_TRUE(store->update_outbox_status("early", OutboxStatus::queued, std::nullopt, testing::at("2024-06-01 00:00:00")));
    auto queued = **store->outbox_item("early");
    EXPECT_FALSE(queued.error);
    EXPECT_EQ(format_store_datetime(queued.sendAt), "2024-06-01 00:00:00.000");
}

// Requeueing sets the status to queued, clears the error and moves sendAt to the given time. A
// sending row is refused and keeps its old time, since queueing it again could send the mail
// twice.
TEST(Outbox, RequeueChangesOnlyQueuedAndFailedRows) {
    testing::StoreWithAccount store;
    for (const char* id : {"q", "f", "s"}) ASSERT_TRUE(store->insert_outbox_item(item(id, "2024-05-01 10:00:00")));
    ASSERT_TRUE(store->update_outbox_status("f", OutboxStatus::failed, std::string("SMTP"), std::nullopt));
    ASSERT_TRUE(*store->claim_outbox_item("s"));
    const UtcTime now = testing::at("2024-05-02 08:30:00");
    EXPECT_TRUE(*store->requeue_outbox_item("q", now));
    EXPECT_TRUE(*store->requeue_outbox_item("f", now));
    EXPECT_FALSE(*store->requeue_outbox_item("s", now));
    EXPECT_FALSE(*store->requeue_outbox_item("none", now));
    for (const char* id : {"q", "f"}) {
        const OutboxItem row = **store->outbox_item(id);
        EXPECT_EQ(row.status, OutboxStatus::queued) << id;
        EXPECT_FALSE(row.error) << id;
        EXPECT_EQ(row.sendAt, now) << id;
    }
    const OutboxItem sending = **store->outbox_item("s");
    EXPECT_EQ(sending.status, OutboxStatus::sending);
    EXPECT_EQ(sending.sendAt, testing::at("2024-05-01 10:00:00"));
}

TEST(Outbox, InterruptedSendsStatusTextsAndBadRows) {
    testing::StoreWithAccount store;
    EXPECT_EQ(*store->fail_interrupted_sends("interrotto", "partito"), 0u);
    for (const char* id : {"s1", "s2", "q"}) ASSERT_TRUE(store->insert_outbox_item(item(id, "2024-05-01 10:00:00")));
    ASSERT_TRUE(exec(*store, "UPDATE outbox SET status='sending' WHERE id!='q'"));
    // Recovery touches only the two sending rows and returns how many it changed. None of them was
    // accepted, so they get the first text.
    EXPECT_EQ(*store->fail_interrupted_sends("interrotto", "partito"), 2u);
    EXPECT_EQ((**store->outbox_item("s1")).error, "interrotto");
    EXPECT_EQ((**store->outbox_item("q")).status, OutboxStatus::queued);
    // An unknown status text reads as failed, so such a row is not taken for one waiting to be
    // sent.
    ASSERT_TRUE(exec(*store, "UPDATE outbox SET status='paused' WHERE id='q'"));
    EXPECT_EQ((**store->outbox_item("q")).status, OutboxStatus::failed);
    // A time that cannot be parsed is stricter: one such row makes the whole list fail to load.
    ASSERT_TRUE(exec(*store, "UPDATE outbox SET sendAt='soon' WHERE id='q'"));
    EXPECT_FALSE(store->load_outbox());
}

// Once the server accepted a row's mail, nothing claims or requeues it, and
// recovery reports it as sent instead of interrupted.
TEST(Outbox, AnAcceptedRowIsNeverSentAgain) {
    testing::StoreWithAccount store;
    for (const char* id : {"accepted", "cut", "queued"}) ASSERT_TRUE(store->insert_outbox_item(item(id, "2024-05-01 10:00:00")));
    const UtcTime accepted_at = testing::at("2024-05-01 10:00:03");
    // The mark is taken only while a row is sending, so a queued row and an unknown id are both
    // refused.
    EXPECT_FALSE(*store->mark_outbox_accepted("queued", accepted_at)) << "only a row being sent";
    EXPECT_FALSE(*store->mark_outbox_accepted("none", accepted_at));
    for (const char* id : {"accepted", "cut"}) ASSERT_TRUE(*store->claim_outbox_item(id));
    EXPECT_TRUE(*store->mark_outbox_accepted("accepted", accepted_at));
    EXPECT_EQ((**store->outbox_item("accepted")).acceptedAt, accepted_at);
    EXPECT_FALSE((**store->outbox_item("cut")).acceptedAt);

    // Both rows end as failed and count towards the 2; the error text tells them apart. `accepted`
    // gets the second text because it carries the mark, `cut` gets the first.
    EXPECT_EQ(*store->fail_interrupted_sends("interrotto", "partito"), 2u);
    const OutboxItem sent = **store->outbox_item("accepted");
    EXPECT_EQ(sent.status, OutboxStatus::failed);
    EXPECT_EQ(sent.error, "partito");
    EXPECT_EQ((**store->outbox_item("cut")).error, "interrotto");
    EXPECT_FALSE(*store->requeue_outbox_item("accepted", accepted_at));
    EXPECT_TRUE(*store->requeue_outbox_item("cut", accepted_at));
    // Forcing the status back to queued shows that the claim checks the acceptance mark as well as
    // the status.
    ASSERT_TRUE(exec(*store, "UPDATE outbox SET status='queued' WHERE id='accepted'"));
    EXPECT_FALSE(*store->claim_outbox_item("accepted"));

    // A row written whole keeps its mark; a replacement without one clears it.
    OutboxItem replaced = item("accepted", "2024-05-01 10:00:00");
    // Equality with `replaced` covers acceptedAt, so the first insert must write the mark, and the
    // second must not inherit it from the row it replaces.
    replaced.acceptedAt = accepted_at;
    ASSERT_TRUE(store->insert_outbox_item(replaced));
    EXPECT_EQ(**store->outbox_item("accepted"), replaced);
    ASSERT_TRUE(store->insert_outbox_item(item("accepted", "2024-05-01 10:00:00")));
    EXPECT_FALSE((**store->outbox_item("accepted")).acceptedAt);
}

// The braces fill the fields in declaration order, with nullopt as lastError. The message id is
// repeated in the bytes, so copies with different ids also differ in content.
PendingSentCopy sent_copy(const std::string& account_id, const std::string& message_id, const std::string& sent_at) {
    return {account_id, message_id, "Oggetto", "Luca <luca@example.com>", testing::at(sent_at), std::nullopt,
            "Message-ID: " + message_id + "\r\n\r\nCiao.\r\n"};
}

// A kept Sent copy stays, bytes and all, until it is dropped or its account goes.
TEST(Outbox, SentCopiesAreKeptUntilDroppedOrTheirAccountGoes) {
    testing::StoreWithAccount store;
    // The second account gives `other` an owner that outlives the deletion of `a1` at the end.
    ASSERT_TRUE(store->upsert_account(testing::make_account("a2")));
    EXPECT_TRUE(store->load_pending_sent_copies()->empty());
    const PendingSentCopy late = sent_copy("a1", "<late@x>", "2024-05-01 10:05:00");
    const PendingSentCopy early = sent_copy("a1", "<early@x>", "2024-05-01 10:00:00");
    const PendingSentCopy other = sent_copy("a2", "<other@x>", "2024-05-01 10:01:00");
    for (const auto* copy : {&late, &early, &other}) ASSERT_TRUE(store->keep_sent_copy(*copy));
    ASSERT_TRUE(store->keep_sent_copy(early)) << "kept again, still once";

    // The copies of one account come back by sent time and with their bytes, although `late` was
    // kept first.
    EXPECT_EQ(*store->pending_sent_copies_of("a1"), (std::vector<PendingSentCopy>{early, late}));
    auto listed = *store->load_pending_sent_copies();
    ASSERT_EQ(listed.size(), 3u);
    // Across accounts the order is 10:00, 10:01, 10:05, which puts the copy of `a2` in the middle.
    EXPECT_EQ(listed[1].messageId, "<other@x>");
    EXPECT_TRUE(listed[0].message.empty()) << "the list leaves the bytes out";

    ASSERT_TRUE(store->note_sent_copy_failure("a1", "<late@x>", "append cut"));
    EXPECT_EQ(store->pending_sent_copies_of("a1")->at(1).lastError, "append cut");
    ASSERT_TRUE(store->drop_sent_copy("a1", "<early@x>"));
    // Dropping a copy that is already gone succeeds, so a caller may repeat the call.
    ASSERT_TRUE(store->drop_sent_copy("a1", "<early@x>"));
    EXPECT_EQ(store->pending_sent_copies_of("a1")->size(), 1u);

    ASSERT_TRUE(store->delete_account("a1"));
    // The list omits message bytes, so the expected value has to be emptied before comparing.
    PendingSentCopy listed_other = other;
    listed_other.message.clear();
    EXPECT_EQ(*store->load_pending_sent_copies(), std::vector<PendingSentCopy>{listed_other});
}

}  // namespace
}  // namespace quillery
