// Every record written to its object form reads back equal, from the value
// and from its compact text; and the written keys follow the field order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "models/models.h"

namespace quillery {
namespace {

using namespace std::chrono_literals;

// The nanoseconds make lost precision visible: a writer that stopped at milliseconds would give
// back .123 instead of .123456789, and the comparison would fail.
const UtcTime kMoment = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 8h + 15min + 123456789ns;

// Takes two paths, through the Json value and through the text, so a fault in printing or parsing
// shows apart from one in the field mapping. T needs an equality operator that covers its fields,
// or a dropped field would go unnoticed. A failed ASSERT leaves this helper only; the calling test
// goes on to its next record.
template <class T>
void expect_round_trip(const T& record) {
    const Json written = to_json(record);
    auto from_value = from_json<T>(written);
    ASSERT_TRUE(from_value) << from_value.error().full();
    EXPECT_EQ(*from_value, record);
    const std::string text = to_json_text(record);
    auto from_text = from_json_text<T>(text);
    ASSERT_TRUE(from_text) << from_text.error().full() << "\n" << text;
    EXPECT_EQ(*from_text, record);
}

// Returns the keys in iteration order, which makes the order check below depend on a Json type
// that keeps insertion order. A type sorting its keys would put "accountId" before "id".
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The values are positional and follow the declaration order of SignatureFields. They all differ,
// so two keys mixed up on one side of the conversion would show.
SignatureFields sample_fields() {
    return SignatureFields{"Anna", "CEO", "Acme", "+39 02", "333", "a@acme.it", "acme.it", "Via Roma", "logo.png",
                           "#112233", "nota"};
}

// Mixes filled and unset members on purpose: inReplyTo and textBody stay empty, and the second
// attachment has a value-initialized last member. The subject needs escapes for its quotes and
// newline, the snippet holds characters outside ASCII, and the uid is negative.
MailMessage sample_message() {
    MailMessage m;
    m.id = "f1|42";
    m.accountId = "a1";
    m.folderId = "f1";
    m.folderRole = FolderRole::junk;
    m.uid = -1;
    m.messageId = "<m@x>";
    m.threadKey = "<m@x>";
    m.subject = "Ciao \"mondo\"\n";
    m.fromName = "Anna";
    m.fromAddress = "anna@x.it";
    m.toList = {MailAddress{std::nullopt, "b@x.it"}, MailAddress{"Carla", "c@x.it"}};
    m.date = kMoment;
    m.isSeen = true;
    m.hasAttachments = true;
    m.snippet = "àèì 😀";
    m.htmlBody = "<p>x</p>";
    m.bodyFetched = true;
    m.attachments = {AttachmentInfo{"2.1", "a.pdf", "application/pdf", 1024}, AttachmentInfo{"3", "b", "x/y", {}}};
    return m;
}

TEST(RoundTrip, EveryRecord) {
    // The ports 65535 and 0 are the two ends of the unsigned 16-bit range. The signature must be
    // present in this initializer, because the next line writes through the optional.
    Account account{"a1", "Lavoro", "anna@x.it", "Anna", MailProvider::arubaPEC, "imap.x", 65535, "smtp.x", 0,
                    "anna", "#fff", "old", -3, kMoment, "errore", "x.it", AccountSignature{}};
    account.signatureConfig->fields = sample_fields();
    expect_round_trip(account);
    expect_round_trip(Account{});
    expect_round_trip(AccountSignature{SignatureKind::builder, "t", "<b>h</b>", sample_fields(), false});
    expect_round_trip(Folder{"a1|INBOX", "a1", "INBOX", "Posta", FolderRole::inbox, 7, 42, 1, 2});
    expect_round_trip(sample_message());
    // The smallest 64-bit integer shows that sort orders don't pass through a double or a narrower
    // type on the way.
    expect_round_trip(MailLabel{"l1", "Fatture", "#4C6FFF", "", INT64_MIN});

    TaskItem task;
    task.id = "t1";
    task.title = "Rispondere";
    task.status = TaskStatus::waiting;
    task.priority = TaskPriority::urgent;
    // Unsorted and with a repeat, so a reader that sorted the labels or dropped duplicates would
    // fail.
    task.labels = {"b", "a", "b"};
    task.dueDate = kMoment;
    task.estimatedMinutes = 30;
    task.sourceFrom = "Anna <anna@x.it>";
    task.createdBy = "Quillery AI";
    task.createdAt = kMoment - 1ms;
    task.updatedAt = kMoment;
    task.sortOrder = 1709647629.123;
    expect_round_trip(task);
    expect_round_trip(TaskItem{});

    expect_round_trip(AgentDraft{"d1", "a1", "x@y.z", "", "Oggetto", "Corpo", "f1|42", "Claude", kMoment,
                                 DraftStatus::discarded, "text"});
    expect_round_trip(AgentAuditEntry{7, "list_messages", "Claude: elenco", true, kMoment});
    expect_round_trip(AgentAuditEntry{});
    expect_round_trip(AgentAccessPolicy{AgentAccessMode::timed, kMoment, std::set<std::string>{"a", "b"}, false,
                                        true, false});
    // Covers the empty set and the missing end time, beside the filled ones above.
    expect_round_trip(AgentAccessPolicy{AgentAccessMode::always, std::nullopt, std::set<std::string>{}, true, true,
                                        true});

    MessageFilter filter{"a, b", "c", "s", "w-x", "y", FilterPeriod::olderThanYear, FilterReadState::unread, true,
                         false, true, ""};
    expect_round_trip(filter);
    expect_round_trip(SavedFilter{"f", "Nome", filter, FolderRole::sent, {"a1", "a2"}});

    WritingStyleProfile profile;
    profile.analyzedCount = 12;
    profile.analyzedAt = kMoment;
    // This sum is 0.30000000000000004 in a double, not 0.3. Writing too few digits would read back
    // as a neighbouring value, and the comparison is exact.
    profile.averageSentenceWords = 0.1 + 0.2;
    profile.exclamationRate = 1.0 / 3.0;
    profile.overallRegister = StyleRegister::mixed;
    profile.topGreetings = {PhraseCount{"Ciao {nome}", 5}};
    // UINT64_MAX does not fit a signed 64-bit integer, so the count must be written and read as
    // unsigned.
    profile.contacts = {ContactStyle{"b@x.it", "Bea", UINT64_MAX, "Ciao", std::nullopt, StyleRegister::lei, kMoment}};
    profile.samples = {"uno\ndue"};
    // An empty summary is a value of its own and must not come back as unset; the default profile
    // below covers the unset case.
    profile.aiSummary = "";
    expect_round_trip(profile);
    expect_round_trip(WritingStyleProfile{});
}

TEST(RoundTrip, KeysAreWrittenInFieldOrder) {
    // The list has to change together with the fields of MailMessage. Unset members such as
    // inReplyTo keep their key, so the list is complete whatever the sample leaves out.
    EXPECT_EQ(keys_of(to_json(sample_message())),
              (std::vector<std::string>{"id", "accountId", "folderId", "folderRole", "uid", "messageId", "inReplyTo",
                                        "threadKey", "subject", "fromName", "fromAddress", "toList", "ccList", "date",
                                        "isSeen", "isFlagged", "isAnswered", "hasAttachments", "snippet", "textBody",
                                        "htmlBody", "bodyFetched", "attachments"}));
    EXPECT_EQ(to_json_text(MailLabel{"l", "n", "#fff", "", 2}),
              R"({"id":"l","name":"n","colorHex":"#fff","description":"","sortOrder":2})");
    // A missing name is written as null instead of being left out.
    EXPECT_EQ(list_to_json_text(std::vector<MailAddress>{{std::nullopt, "a@b"}}), R"([{"name":null,"address":"a@b"}])");
    // The whole default text is fixed here: whole counts print as 0 but rates as 0.0, the time is
    // the epoch without a fraction, and the language starts as "it". Any change to a default or to
    // number formatting shows up in this string.
    EXPECT_EQ(serialize_writing_style_profile(WritingStyleProfile{}),
              R"({"analyzedCount":0,"analyzedAt":"1970-01-01T00:00:00Z","language":"it","averageWords":0,)"
              R"("medianWords":0,"averageSentenceWords":0.0,"exclamationRate":0.0,"questionRate":0.0,"emojiRate":0.0,)"
              R"("leiShare":0.0,"overallRegister":"unknown","topGreetings":[],"topClosings":[],"signOffName":null,)"
              R"("commonPhrases":[],"contacts":[],"samples":[],"aiSummary":null})");
}

TEST(RoundTrip, UnknownKeysAreDroppedOnWriting) {
    // The unknown keys stand before and after the known ones, and one holds nested values, so the
    // reader has to skip whole subtrees. Reading and then writing a record loses such keys.
    auto label = from_json_text<MailLabel>(
        R"({"x":{"deep":[1,2,{"y":null}]},"id":"l","name":"n","colorHex":"#fff","description":"d","sortOrder":1,"z":true})");
    ASSERT_TRUE(label) << label.error().full();
    EXPECT_EQ(to_json_text(*label), R"({"id":"l","name":"n","colorHex":"#fff","description":"d","sortOrder":1})");
}

TEST(RoundTrip, ProfileTimesAreWrittenInUtc) {
    // Exercises the looser forms a reader accepts: a time with an offset, whole numbers for
    // fractional fields, a register given as an object with one key, and no signOffName or
    // aiSummary at all.
    auto profile = parse_writing_style_profile(
        R"({"analyzedCount":1,"analyzedAt":"2025-03-01T10:15:00+02:00","language":"it","averageWords":1,)"
        R"("medianWords":1,"averageSentenceWords":1,"exclamationRate":0,"questionRate":0,"emojiRate":0,"leiShare":0,)"
        R"("overallRegister":{"lei":null},"topGreetings":[],"topClosings":[],"commonPhrases":[],"contacts":[],"samples":[]})");
    ASSERT_TRUE(profile) << profile.error().full();
    // 10:15 at +02:00 is 08:15 in UTC; the offset is applied on reading and not remembered.
    EXPECT_EQ(to_json(*profile)["analyzedAt"], "2025-03-01T08:15:00Z");
    EXPECT_EQ(profile->overallRegister, StyleRegister::lei);
    EXPECT_EQ(profile->exclamationRate, 0.0);
    // Absent keys for optional fields read as unset and are no error.
    EXPECT_FALSE(profile->signOffName || profile->aiSummary);
}

}  // namespace
}  // namespace quillery
