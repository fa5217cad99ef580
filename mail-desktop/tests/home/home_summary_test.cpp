/*
 * Checks the home page figures, which are the number of inbox messages received since a given
 * instant and the list of those still awaiting a reply. Two tests call the computation directly on
 * a small store with chosen dates. The last goes through the refresh that queues it as background
 * work, where a key made from the inputs decides whether a job is needed and whether its result is
 * still wanted.
 */
#include "home/home_dates.h"
#include "home/home_summary.h"
#include "view_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// A store with one account and two folders. The uid counter is shared by both folders, so each
// added message gets its own number and none replaces an earlier one.
struct Inbox {
    MailArchive store = memory_store();
    Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    Folder sent = sample_folder("a1", "Sent", FolderRole::sent);
    std::int64_t uid = 1;
    Inbox() {
        EXPECT_TRUE(store.upsert_account(sample_account("a1")));
        EXPECT_TRUE(store.upsert_folders({inbox, sent}));
    }
    void add(const Folder& folder, UtcTime date, bool answered = false) {
        const std::int64_t next = uid++;
        MailMessage m = sample_message(folder, next, "Messaggio " + std::to_string(next));
        m.date = date;
        m.isAnswered = answered;
        EXPECT_TRUE(store.upsert_messages({m}));
    }
};

// Hours convert to minutes without loss, so callers can pass 10h as well as 22h + 59min.
UtcTime utc(int y, unsigned m, unsigned d, std::chrono::minutes at) {
    return UtcTime(date::sys_days(date::year{y} / date::month{m} / date::day{d}) + at);
}

TEST(HomeSummary, ReceivedTodayCountsFromTheLocalDayStartAcrossMidnightAndASkippedMidnight) {
    struct Case {
        const char* zone;
        UtcTime now;
        std::vector<UtcTime> inbox;
        std::uint64_t expected;
    };
    const std::vector<Case> cases{
        // Rome: 22:59 UTC is 23:59 yesterday, 23:01 UTC is 00:01 today.
        {"Europe/Rome", utc(2026, 1, 7, 10h),
         {utc(2026, 1, 6, 22h + 59min), utc(2026, 1, 6, 23h + 1min), utc(2026, 1, 7, 9h)}, 2},
        // São Paulo, 4 November 2018: local midnight did not exist; the day began at 03:00 UTC.
        {"America/Sao_Paulo", utc(2018, 11, 4, 15h),
         {utc(2018, 11, 4, 2h + 50min), utc(2018, 11, 4, 3h), utc(2018, 11, 4, 4h + 5min)}, 2},
    };
    for (const Case& c : cases) {
        Inbox box;
        for (UtcTime date : c.inbox) box.add(box.inbox, date);
        // It falls within the day, so counting by date alone would give 3 instead of 2.
        box.add(box.sent, c.now - 1h);  // not in the inbox
        const LocalDayStart start = local_day_start(c.now, date::locate_zone(c.zone));
        // The start instant itself counts: in the São Paulo case 02:50 is out, while 03:00 exactly
        // and 04:05 are in.
        EXPECT_EQ(compute_home_summary(box.store, start.since, 7).received_today, c.expected) << c.zone;
    }
}

TEST(HomeSummary, AwaitingListIsNewestFirstAtMostFiveAndZeroDaysCountAsOne) {
    Inbox box;
    const UtcTime now = utc_now();
    for (int i = 1; i <= 7; ++i) box.add(box.inbox, now - std::chrono::hours(i));
    box.add(box.inbox, now - 30min, true);  // answered
    box.add(box.inbox, now - 30h);          // older than one day
    // Taken literally, zero days would leave an empty list. As one day it admits the seven
    // messages from 1 to 7 hours old, and the cap keeps the five newest.
    const HomeSummaryResult one_day = compute_home_summary(box.store, now - 24h, 0);
    ASSERT_EQ(one_day.awaiting.size(), 5u);
    // The answered message is newer but does not qualify, so the one from an hour ago leads. The
    // store keeps milliseconds, so the expected time is rounded down too.
    EXPECT_EQ(one_day.awaiting.front().date, std::chrono::floor<std::chrono::milliseconds>(now - 1h));
    EXPECT_TRUE(std::is_sorted(one_day.awaiting.begin(), one_day.awaiting.end(),
                               [](const MailMessage& a, const MailMessage& b) { return a.date > b.date; }));
    // The seven plus the answered one; the message from 30 hours ago is before the start passed
    // in.
    EXPECT_EQ(one_day.received_today, 8u);
}

TEST(HomeSummary, AJobWhoseKeyWasSupersededIsDropped) {
    Inbox box;
    // Received today whatever the hour the test runs at (an hour ago may be yesterday).
    const UtcTime started = utc_now();
    const UtcTime day_start = local_day_start(started, local_zone()).since;
    // Halfway between the day's start and now: at 00:10 local time this gives 00:05, still today.
    box.add(box.inbox, day_start + (started - day_start) / 2);
    ViewHarness h(false, box.store);
    h.settle();
    AppParts& app = *h.app;
    // The same instant goes to each refresh, so passing time cannot be what changes the key.
    const UtcTime now = utc_now();
    refresh_home_summary(*h.app, h.app->home, now);
    ASSERT_TRUE(app.home.pending_key);
    const HomeSummaryKey first = *app.home.pending_key;
    refresh_home_summary(*h.app, h.app->home, now);  // the same key: no second job
    EXPECT_EQ(h.manual.pending_work(), 1u);
    ++app.data_revision;               // a reload landed
    refresh_home_summary(*h.app, h.app->home, now);
    ASSERT_TRUE(app.home.pending_key);
    EXPECT_NE(*app.home.pending_key, first);
    // Plays the part of the first job finishing late. 42 differs from both the initial 0 and the
    // true 1, so an accepted stale result could not go unnoticed.
    apply_home_summary(app.home, app, first, {42, {}});
    EXPECT_EQ(app.home.received_today, 0u) << "the older job's result is dropped";
    h.manual.run_all();
    EXPECT_EQ(app.home.received_today, 1u);
    EXPECT_EQ(app.home.computed_key->data_revision, app.data_revision);
    // Applying the current result clears the pending key, so the key seen after the next refresh
    // must come from a new request.
    EXPECT_FALSE(app.home.pending_key);
    app.preferences.awaiting_reply_days = 14;  // a changed preference is a new key
    refresh_home_summary(*h.app, h.app->home, now);
    EXPECT_TRUE(app.home.pending_key);
}

}  // namespace
}  // namespace quillery::test
