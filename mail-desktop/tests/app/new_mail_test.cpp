/*
 * Checks which messages new_messages_since reports, given the ids known before and a clock the
 * test fixes.
 */
#include "watchers/new_mail.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono;

TEST(NewMail, KeepsUnseenRecentMessagesInInputOrder) {
    const UtcTime now = sys_days(year{2026} / 3 / 1) + hours(10);  // the day before is 28 February
    auto clock = [now] { return now; };
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    auto at = [&](int uid, UtcTime date) {
        MailMessage m = sample_message(inbox, uid);
        m.date = date;
        return m;
    };
    const UtcTime threshold = sys_days(year{2026} / 2 / 28) + hours(10);
    // Uid 5 lies two hours ahead of the clock and still counts; 1 is in the snapshot; 2 is 23
    // hours old and passes; 3 is 25 hours old; 4 sits exactly on the 24-hour threshold, which is
    // excluded.
    std::vector<MailMessage> second{at(5, now + hours(2)), at(1, now), at(2, now - hours(23)), at(3, now - hours(25)),
                                    at(4, threshold)};
    const auto snapshot = message_id_set({at(1, now), at(1, now)});
    EXPECT_EQ(snapshot.size(), 1u);
    std::vector<std::int64_t> uids;
    for (const MailMessage& m : new_messages_since(second, snapshot, clock)) uids.push_back(m.uid);
    EXPECT_EQ(uids, (std::vector<std::int64_t>{5, 2}));
}

TEST(NewMail, AClockBeforeTheEpochCountsNothing) {
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    // Ten seconds before 1970; even a message missing from the empty snapshot is not reported.
    auto before_epoch = [] { return UtcTime(seconds(-10)); };
    EXPECT_TRUE(new_messages_since({sample_message(inbox, 1)}, {}, before_epoch).empty());
}

}  // namespace
}  // namespace quillery::test
