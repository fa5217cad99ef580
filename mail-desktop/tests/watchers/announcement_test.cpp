// The new-mail announcement: every message once, codes and links to the
// banner (oldest first, so the newest stays on screen), the rest notified.
#include "access_banner/access_banner.h"
#include "app/new_mail_announcement.h"
#include "watch_transport.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

const Folder kInbox = sample_folder("a", "INBOX", FolderRole::inbox);

// The default for now is evaluated at each call. Tests that check an exact age pass one fixed now
// instead, so that the time between two calls cannot shift the result.
MailMessage arrived(std::int64_t uid, std::chrono::seconds age, bool seen = false, UtcTime now = utc_now()) {
    MailMessage m = sample_message(kInbox, uid, "Messaggio " + std::to_string(uid));
    m.date = now - age;
    m.isSeen = seen;
    return m;
}

// Marks the body as fetched, so the scan can read the code without asking the server.
MailMessage with_code(MailMessage m, const std::string& code) {
    m.textBody = "Il tuo codice di verifica è " + code;
    m.bodyFetched = true;
    return m;
}

// A candidate must be unread and less than 900 seconds old: 899 s is in, 900 s is out.
TEST(AccessCandidates, UnreadOfTheLast900SecondsNewestFourWithStableTies) {
    const UtcTime now = utc_now();
    struct Case {
        std::chrono::seconds age;
        bool seen;
        bool candidate;
    };
    const Case cases[] = {{900s, false, false}, {899s, false, true}, {10s, true, false}, {0s, false, true}};
    for (const Case& c : cases) {
        auto got = access_candidates({arrived(1, c.age, c.seen, now)}, now);
        EXPECT_EQ(got.size(), c.candidate ? 1u : 0u) << c.age.count() << " s, seen " << c.seen;
    }
    std::vector<MailMessage> six;
    // Ages fall from 100 s for uid 1 to 50 s for uid 6, so the list starts with the oldest.
    for (int i = 0; i < 6; ++i) six.push_back(arrived(i + 1, std::chrono::seconds(100 - 10 * i), false, now));
    six.push_back(arrived(20, 50s, false, now));  // the same date as uid 6: after it
    std::vector<std::int64_t> uids;
    for (const MailMessage& m : access_candidates(six, now)) uids.push_back(m.uid);
    // 6 and 20 share the age of 50 s and keep their input order, then come 5 at 60 s and 4 at 70
    // s. The limit of four drops uids 3, 2 and 1.
    EXPECT_EQ(uids, (std::vector<std::int64_t>{6, 20, 5, 4}));
}

// transport and opened are declared before shell because the callback given to shell uses them.
struct AnnounceHarness {
    AnnounceHarness()
        : transport(std::make_shared<WatchTransport>()),
          shell(false, std::nullopt, [this](MailAppOptions& o) {
              o.transport = transport;
              o.hooks.open_web_link = [this](const std::string& url) { opened.push_back(url); };
          }) {
        shell.settle();
    }
    // The destructor body runs before the members are destroyed, so the transport is released
    // while the shell still exists.
    ~AnnounceHarness() { transport->release(); }
    MailApp& app() { return *shell.app; }

    std::shared_ptr<WatchTransport> transport;
    std::vector<std::string> opened;
    ShellHarness shell;
};

TEST(Announcement, EachMessageOnceAndNothingForAnEmptyList) {
    AnnounceHarness h;
    announce_new_mail(h.app(), {});
    EXPECT_EQ(h.shell.manual.pending_work(), 0u);
    const MailMessage old = arrived(1, 3600s);
    // The same message twice in one list, and once more in a later call, must give a single
    // notification. At 3600 s it is past the 900 s limit, so it is notified without waiting for a
    // scan.
    announce_new_mail(h.app(), {old, old});  // a full sync
    announce_new_mail(h.app(), {old});       // then the inbox sync
    ASSERT_EQ(h.shell.notifications.size(), 1u);
    EXPECT_EQ(h.shell.notifications[0].title, "mittente@esempio.it");
    EXPECT_EQ(h.shell.manual.pending_work(), 0u) << "too old to scan";
}

TEST(Announcement, BannerOffNotifiesAtOnceWithoutFetching) {
    AnnounceHarness h;
    h.app().preferences.access_banner = false;
    // Both messages are recent enough to be scanned; the preference alone keeps them from it. They
    // share one notification, whose title gives the count.
    announce_new_mail(h.app(), {arrived(1, 5s), arrived(2, 6s)});
    EXPECT_EQ(h.shell.manual.pending_work(), 0u);
    ASSERT_EQ(h.shell.notifications.size(), 1u);
    EXPECT_EQ(h.shell.notifications[0].title, "2 nuovi messaggi");
    EXPECT_EQ(h.transport->body_fetches, 0);
}

// Four of the five messages are recent enough to scan. Two of those lack a body and are fetched,
// which makes two fetches. Two codes reach the banner, and the stale, the plain and the failing
// message make up the three in the notification.
TEST(Announcement, CodesGoToTheBannerOldestFirstAndTheRestIsNotified) {
    AnnounceHarness h;
    MailMessage newer = with_code(arrived(1, 10s), "482913");
    newer.fromName = "  Banca Aurora ";
    // The domain is what follows the last @, in lower case. The spaces around the name above are
    // trimmed for the sender text.
    newer.fromAddress = "no-reply@x@Banca-Aurora.IT";
    MailMessage older = arrived(2, 20s);  // its body comes from the server
    h.transport->bodies[older.id] = "Codice di accesso:\n736 251";
    MailMessage failing = arrived(3, 30s);  // its fetch fails
    MailMessage plain = with_code(arrived(4, 40s), "");
    // Replaces the text but keeps the fetched mark, so this message is scanned without a request
    // and yields no code.
    plain.textBody = "Ci vediamo domani";
    MailMessage stale = arrived(5, 3600s);
    announce_new_mail(h.app(), {stale, plain, failing, older, newer});
    EXPECT_TRUE(h.shell.notifications.empty()) << "the notification waits for the scan";
    h.shell.settle();

    ASSERT_EQ(h.shell.notifications.size(), 1u);
    EXPECT_EQ(h.shell.notifications[0].title, "3 nuovi messaggi");
    EXPECT_EQ(h.transport->body_fetches, 2);
    const auto& recent = h.app().access.recent;
    ASSERT_EQ(recent.size(), 2u);
    // Codes are pushed oldest first and each push goes to the front, so the newest message ends up
    // at index 0.
    EXPECT_EQ(recent[0].message_id, newer.id);
    EXPECT_EQ(recent[0].sender_text, "Banca Aurora");
    EXPECT_EQ(recent[0].sender_domain, "banca-aurora.it");
    EXPECT_EQ(recent[0].match.code, "482913");
    EXPECT_EQ(recent[1].match.code, "736251");
    // The match keeps the text as written, with its space, while the code itself is reduced to the
    // digits.
    EXPECT_EQ(recent[1].match.matched_text, "736 251");
    auto banner = h.app().access.banner.lock();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->item().message_id, newer.id) << "the newest stays on screen";
}

// The scan fetched the body of a fresh message without a code: its
// notification shows the preview the fetch made known.
TEST(Announcement, TheNotificationOfOneScannedMessageShowsItsPreview) {
    AnnounceHarness h;
    const MailMessage fresh = arrived(1, 5s);
    // The message is created without a fetched body, so this text can only reach the notification
    // through the scan.
    h.transport->bodies[fresh.id] = "Ci vediamo domani alle dieci";
    announce_new_mail(h.app(), {fresh});
    h.shell.settle();
    ASSERT_EQ(h.shell.notifications.size(), 1u);
    EXPECT_EQ(h.shell.notifications[0].body, "Messaggio 1\nCi vediamo domani alle dieci");
}

// A blank name falls back to the address, and an address without @ gives no domain.
TEST(AccessItem, SenderTextDomainAndTheRecentList) {
    MailMessage m = arrived(1, 0s);
    m.fromName = "   ";
    m.fromAddress = "senza-chiocciola";
    AccessItem item = new_access_item(m, AccessMatch{"1", "1", std::nullopt});
    EXPECT_EQ(item.sender_text, "senza-chiocciola");
    EXPECT_FALSE(item.sender_domain);

    std::vector<AccessItem> recent;
    // Six pushes into a list that keeps five: m0 falls out and m5 to m1 remain, newest first.
    for (int i = 0; i < 6; ++i) {
        item.message_id = "m" + std::to_string(i);
        push_recent_access_item(recent, item);
    }
    item.message_id = "m3";
    item.sender_text = "di nuovo";
    // m3 is already in the list, so its old entry is replaced by the new one at the front; the
    // length stays at five and nothing else drops out.
    push_recent_access_item(recent, item);
    std::vector<std::string> ids;
    for (const AccessItem& kept : recent) ids.push_back(kept.message_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m3", "m5", "m4", "m2", "m1"}));
    EXPECT_EQ(recent[0].sender_text, "di nuovo");
}

}  // namespace
}  // namespace quillery::test
