// The two stored records of an outgoing mail, the composer state and the
// queued mail: written compact with every key, read strictly, and the outbox
// row built around them.
#include "composer/composer_state.h"
#include "outbox/queued_mail.h"
#include "models/store_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery::test {
namespace {

// Only the status varies between calls, so two drafts made here differ in nothing else.
AgentDraft sample_draft(DraftStatus status) {
    AgentDraft draft;
    draft.id = "bozza-1";
    draft.accountId = "a";
    draft.to = "Luca <luca@esempio.it>";
    draft.subject = "Preventivo";
    draft.body = "Ciao";
    draft.agentName = "Tu";
    // A fixed time, not the clock, keeps separately built states equal; the tests compare a state
    // read back with a new `full_state()`.
    draft.createdAt = *parse_store_datetime("2026-03-01 10:00:00.000");
    draft.status = status;
    return draft;
}

// Sets every optional and moves the three flags away from their defaults, so a key lost in writing
// or reading shows up as a difference instead of being hidden by a default value.
ComposerState full_state() {
    ComposerState state;
    state.kind = ComposerKind::ReplyAll;
    state.account_id = "a";
    state.to = "Luca <luca@esempio.it>, anna@esempio.it";
    state.cc = "c@esempio.it";
    state.bcc = "b@esempio.it";
    state.subject = "Re: Preventivo";
    // The line feed has to be escaped in the JSON and restored on reading.
    state.body = "Va bene.\nA presto";
    // This is JSON kept as plain text, so its quotes are escaped when the state is written and it
    // comes back as a string, not as a nested array.
    state.body_format = R"([{"len":3,"bold":true}])";
    state.quoted = "> prima riga";
    state.show_quoted = true;
    state.include_signature = false;
    state.show_cc = true;
    state.in_reply_to = "<m1@esempio.it>";
    state.references = {"<m0@esempio.it>", "<m1@esempio.it>"};
    state.original_id = "a|INBOX|7";
    state.attachments = {{"/d/Outbox/x/0-offerta.pdf", "offerta.pdf", 1234}};
    // The two drafts differ in status, so a writer or reader that swapped `draft` and
    // `opened_draft` would fail the comparison.
    state.draft = sample_draft(DraftStatus::opened);
    state.opened_draft = sample_draft(DraftStatus::pending);
    return state;
}

// Mixes filled and bare values on purpose: an empty `cc`, a recipient without a name and an
// attachment of 0 bytes all have to survive the round trip.
QueuedMail full_mail() {
    QueuedMail mail;
    mail.to = {{std::string("Luca"), "luca@esempio.it"}};
    mail.cc = {};
    mail.bcc = {{std::nullopt, "b@esempio.it"}};
    mail.subject = "Offerta";
    mail.body = "Testo";
    mail.html_body = "<div>Testo</div>";
    mail.in_reply_to = "<m1@esempio.it>";
    mail.references = {"<m1@esempio.it>"};
    mail.attachments = {{"/d/Outbox/x/0-a.pdf", "a.pdf", 10}, {"/d/Outbox/x/1-b.txt", "b.txt", 0}};
    mail.original_id = "a|INBOX|7";
    mail.draft_id = "bozza-1";
    return mail;
}

TEST(ComposerStateJson, ANewMessageIsWrittenWithEveryKeyInOrder) {
    ComposerState state;
    state.account_id = "a";
    // Compares the exact text, so the order of the keys is fixed too. Absent optionals are written
    // as `null` and empty lists as `[]`; no key is left out. `include_signature` is the one flag
    // that starts as true.
    EXPECT_EQ(*composer_state_to_json(state),
              R"({"kind":"New","account_id":"a","to":"","cc":"","bcc":"","subject":"","body":"","body_format":null,)"
              R"("quoted":"","show_quoted":false,"include_signature":true,"show_cc":false,"in_reply_to":null,)"
              R"("references":[],"original_id":null,"attachments":[],"draft":null,"opened_draft":null})");
}

TEST(ComposerStateJson, EveryMixOfPresentAndAbsentOptionalsReadsBack) {
    // Each of the five bits clears one optional, which gives 32 mixes. Mask 5, for example, is 1 +
    // 4 and clears `body_format` and `original_id`. The state is rebuilt for each mask, so earlier
    // resets don't carry over.
    for (unsigned mask = 0; mask < 32; ++mask) {
        ComposerState state = full_state();
        if (mask & 1) state.body_format.reset();
        if (mask & 2) state.in_reply_to.reset();
        if (mask & 4) state.original_id.reset();
        if (mask & 8) state.draft.reset();
        if (mask & 16) state.opened_draft.reset();
        // `ReplyAll` isn't in this list because `full_state()` already has it, and the strict
        // reading test reads that state back whole.
        for (ComposerKind kind : {ComposerKind::New, ComposerKind::Reply, ComposerKind::Forward, ComposerKind::Draft}) {
            state.kind = kind;
            auto text = composer_state_to_json(state);
            ASSERT_TRUE(text) << text.error().full();
            auto read = composer_state_from_json(*text);
            ASSERT_TRUE(read) << read.error().full() << "\n" << *text;
            EXPECT_EQ(*read, state) << mask;
        }
    }
}

// Replaces the first occurrence of `from` in the written full state.
std::string edited_state(const std::string& from, const std::string& to) {
    std::string text = *composer_state_to_json(full_state());
    const auto at = text.find(from);
    // A pattern that no longer occurs in the written text is reported here, and `replace` then
    // throws on `npos`. A case can therefore never pass by testing the text unedited.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(ComposerStateJson, ReadingIsStrict) {
    const std::string written = *composer_state_to_json(full_state());
    struct Case {
        const char* what;
        std::string text;
        bool reads;
    };
    // Reading forgives three things: unknown keys whatever they hold, white space after the value,
    // and an optional key that is absent. A required key that is missing, null or of the wrong
    // type, a repeated key, a kind in another letter case and further text after the value each
    // make the whole read fail.
    const std::vector<Case> cases{
        {"extra key of any value", edited_state(R"({"kind")", R"({"x":{"y":[1,null]},"kind")"), true},
        {"a line feed after the value", written + "\n", true},
        {"draft missing", edited_state(R"(,"draft":{)", R"(,"skipped":{)"), true},
        {"empty text", "", false},
        {"text after the value", written + "x", false},
        {"quoted missing", edited_state(R"("quoted":)", R"("quotedx":)"), false},
        {"kind in lower case", edited_state(R"("kind":"ReplyAll")", R"("kind":"replyall")"), false},
        {"kind given twice", edited_state(R"({"kind":"ReplyAll")", R"({"kind":"ReplyAll","kind":"New")"), false},
        {"kind as an object", edited_state(R"("kind":"ReplyAll")", R"("kind":{"ReplyAll":null})"), false},
        {"a flag as text", edited_state(R"("show_cc":true)", R"("show_cc":"true")"), false},
        {"null for a required text", edited_state(R"("subject":"Re: Preventivo")", R"("subject":null)"), false},
        {"references not strings", edited_state(R"("references":["<m0@esempio.it>")", R"("references":[1)"), false},
        {"a record as an array", edited_state(R"("attachments":[{"path":"/d/Outbox/x/0-offerta.pdf","name":"offerta.pdf","size":1234}])",
                                              R"("attachments":[["/d/Outbox/x/0-offerta.pdf","offerta.pdf",1234]])"),
         false},
        {"the state as an array", "[\"New\"]", false},
    };
    for (const Case& c : cases) {
        auto read = composer_state_from_json(c.text);
        // The error is fetched only when the read failed, since a successful result has none to
        // show.
        EXPECT_EQ(read.has_value(), c.reads) << c.what << (read ? "" : ": " + read.error().full());
    }
    // The table only shows that these texts are accepted; here the values are checked too. The
    // extra key leaves the state unchanged.
    auto skipped = composer_state_from_json(edited_state(R"({"kind")", R"({"x":{"y":[1,null]},"kind")"));
    EXPECT_EQ(*skipped, full_state());
    // Renaming the key makes it unknown, so its content is skipped and `draft` reads as absent.
    // The comma and quote at the start of the pattern keep it from matching inside
    // `"opened_draft"`.
    EXPECT_FALSE(composer_state_from_json(edited_state(R"(,"draft":{)", R"(,"skipped":{)"))->draft);
}

TEST(ComposerStateJson, AStateWithAPathThatIsNotUnicodeIsNotWritten) {
    ComposerState state = full_state();
    // The byte 0xFF never occurs in UTF-8, and 0xC3 below opens a two-byte character that is cut
    // off. File names on Linux may hold such bytes but JSON text can't, so writing fails instead
    // of storing a changed path that would no longer find the file.
    state.attachments[0].path = "/d/Outbox/x/\xff.pdf";
    EXPECT_FALSE(composer_state_to_json(state));
    QueuedMail mail = full_mail();
    mail.attachments[1].path = "/d/\xc3";
    EXPECT_FALSE(queued_mail_to_json(mail));
    EXPECT_FALSE(queued_file_to_json(mail.attachments[1]));
    // `new_outbox_item` returns a plain item with no error, so an empty `mail` is the only sign
    // that the record couldn't be written. Callers have to check for it.
    EXPECT_TRUE(new_outbox_item("i", "a", utc_now(), false, mail, "").mail.empty());
}

TEST(QueuedMailJson, WrittenCompactAndReadBack) {
    const QueuedMail mail = full_mail();
    const std::string text = *queued_mail_to_json(mail);
    EXPECT_EQ(text,
              R"({"to":[{"name":"Luca","address":"luca@esempio.it"}],"cc":[],"bcc":[{"name":null,"address":"b@esempio.it"}],)"
              R"("subject":"Offerta","body":"Testo","html_body":"<div>Testo</div>","in_reply_to":"<m1@esempio.it>",)"
              R"("references":["<m1@esempio.it>"],"attachments":[{"path":"/d/Outbox/x/0-a.pdf","name":"a.pdf","size":10},)"
              R"({"path":"/d/Outbox/x/1-b.txt","name":"b.txt","size":0}],"original_id":"a|INBOX|7","draft_id":"bozza-1"})");
    // The exact text above fixes the stored format, and reading it back shows that nothing is
    // lost, including the `null` name and the size of 0.
    EXPECT_EQ(*queued_mail_from_json(text), mail);
    EXPECT_EQ(*queued_file_to_json(mail.attachments[0]), R"({"path":"/d/Outbox/x/0-a.pdf","name":"a.pdf","size":10})");
    // A mail with nothing set still writes every key, and `html_body` is `null`, which keeps a
    // missing HTML part distinct from an empty one.
    QueuedMail bare;
    EXPECT_EQ(*queued_mail_to_json(bare),
              R"({"to":[],"cc":[],"bcc":[],"subject":"","body":"","html_body":null,"in_reply_to":null,"references":[],)"
              R"("attachments":[],"original_id":null,"draft_id":null})");
    EXPECT_EQ(*queued_mail_from_json(*queued_mail_to_json(bare)), bare);
}

TEST(QueuedMailJson, ReadingIsStrict) {
    const std::string written = *queued_mail_to_json(full_mail());
    // Works on a copy, so the cases don't affect one another. If the pattern isn't found,
    // `replace` throws and the test fails, so a case can't run on unedited text.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = written;
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        bool reads;
    };
    // Sizes have to be plain digits that fit in 64 bits: `1e1` is refused although it equals 10,
    // and 18446744073709551616 is 2^64, one more than the largest value. `references` may be empty
    // but not missing, while a recipient's `name` and the `draft_id` may be left out.
    const std::vector<Case> cases{
        {"address without name", edited(R"({"name":null,"address":"b@esempio.it"})", R"({"address":"b@esempio.it"})"), true},
        {"draft_id missing", edited(R"(,"draft_id":"bozza-1")", ""), true},
        {"unknown key", edited(R"({"to")", R"({"priority":3,"to")"), true},
        {"blanks around", " \t\r\n" + written + " \n", true},
        {"address missing", edited(R"("address":"b@esempio.it")", R"("addr":"b@esempio.it")"), false},
        {"references missing", edited(R"("references":["<m1@esempio.it>"],)", ""), false},
        {"negative size", edited(R"("size":10)", R"("size":-10)"), false},
        {"size with a fraction", edited(R"("size":10)", R"("size":10.5)"), false},
        {"size with an exponent", edited(R"("size":10)", R"("size":1e1)"), false},
        {"size past 64 bits", edited(R"("size":10)", R"("size":18446744073709551616)"), false},
        {"key twice", edited(R"("subject":"Offerta")", R"("subject":"Offerta","subject":"Altro")"), false},
        {"address as an array", edited(R"({"name":"Luca","address":"luca@esempio.it"})", R"(["Luca","luca@esempio.it"])"), false},
        {"empty text", "", false},
        {"two values", written + written, false},
    };
    for (const Case& c : cases) {
        auto read = queued_mail_from_json(c.text);
        EXPECT_EQ(read.has_value(), c.reads) << c.what << (read ? "" : ": " + read.error().full());
    }
    // A key left out reads the same as `null`: the optional stays empty, here for `draft_id` and
    // then for the name of the `bcc` recipient.
    EXPECT_FALSE(queued_mail_from_json(edited(R"(,"draft_id":"bozza-1")", ""))->draft_id);
    EXPECT_FALSE(queued_mail_from_json(edited(R"({"name":null,"address":"b@esempio.it"})", R"({"address":"b@esempio.it"})"))
                     ->bcc[0]
                     .name);
}

TEST(NewOutboxItem, ListsRecipientsByVisibleNameElseAddress) {
    struct Case {
        std::vector<MailAddress> to, cc, bcc;
        std::string text;
    };
    // Recipients are listed in the order to, cc, bcc and joined with a comma and a space. A name
    // that is empty or only blanks gives way to the address, but a visible one is kept as it is,
    // so ` Anna ` retains its spaces. Repeated addresses aren't merged, and no recipients give an
    // empty text.
    const std::vector<Case> cases{
        {{{std::string("Luca"), "luca@esempio.it"}}, {}, {{std::nullopt, "b@esempio.it"}}, "Luca, b@esempio.it"},
        {{{std::string("   "), "vuoto@esempio.it"}}, {}, {}, "vuoto@esempio.it"},
        {{{std::string(" Anna "), "anna@esempio.it"}}, {{std::string(""), "c@esempio.it"}}, {}, " Anna , c@esempio.it"},
        {{}, {}, {}, ""},
        {{{std::nullopt, "x@esempio.it"}, {std::nullopt, "x@esempio.it"}}, {}, {}, "x@esempio.it, x@esempio.it"},
    };
    for (const Case& c : cases) {
        QueuedMail mail;
        mail.to = c.to;
        mail.cc = c.cc;
        mail.bcc = c.bcc;
        EXPECT_EQ(outbox_recipients_text(mail), c.text);
    }
    const QueuedMail mail = full_mail();
    // One second in the past, so that `createdAt` being later than `sendAt` below shows that it
    // comes from the clock and isn't copied from the send time. The past send time itself is
    // stored unchanged.
    const UtcTime send_at = utc_now() - std::chrono::seconds(1);
    // Taken before the item is built, which makes it a lower bound for `createdAt` without needing
    // a fixed clock.
    const UtcTime before = utc_now();
    const OutboxItem item = new_outbox_item("id-1", "a", send_at, true, mail, "{\"kind\":\"New\"}");
    EXPECT_EQ(item.id, "id-1");
    EXPECT_EQ(item.accountId, "a");
    EXPECT_EQ(item.sendAt, send_at);
    EXPECT_TRUE(item.scheduled);
    EXPECT_EQ(item.status, OutboxStatus::queued);
    EXPECT_FALSE(item.error);
    EXPECT_GE(item.createdAt, before);
    EXPECT_GT(item.createdAt, item.sendAt);
    EXPECT_EQ(item.subject, "Offerta");
    EXPECT_EQ(item.recipients, "Luca, b@esempio.it");
    // The row holds the mail as JSON text, so it is parsed before comparing, while the composer
    // text below is kept exactly as it was passed in.
    EXPECT_EQ(*queued_mail_from_json(item.mail), mail);
    EXPECT_EQ(item.composer, "{\"kind\":\"New\"}");
}

}  // namespace
}  // namespace quillery::test
