// The reader's pure rules: reply recipients and tooltips, header texts, size
// labels, the AI palette, and the caches keyed by message and body.
#include "reader/attachment_list.h"
#include "reader/body_area.h"
#include "reader/message_card.h"
#include "reader/reader_widgets.h"
#include "reader/reading_pane.h"
#include "reader/streaming_text.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

// Takes the address first and the name last, the reverse of MailAddress, so that nameless
// addresses stay short in the tests.
MailAddress address(std::string text, std::optional<std::string> name = std::nullopt) {
    return MailAddress{std::move(name), std::move(text)};
}

// The id is copied before the email is moved from; swapping the two assignments would leave the id
// with a moved-from string.
Account own_account(std::string email) {
    Account account;
    account.id = email;
    account.email = std::move(email);
    return account;
}

TEST(ReplyTargets, OwnMailRepliesToItsRecipientsAndOthersLeaveOutTheUser) {
    const std::vector<Account> accounts{own_account("Io@Esempio.it")};
    MailMessage sent;
    // Differs from the account's address only in case, and still counts as the user's own mail, so
    // the reply goes to the To list and not to the sender.
    sent.fromAddress = "io@esempio.IT";
    sent.toList = {address("anna@x.it", "Anna"), address("bruno@x.it")};
    // Of these three, Anna is already a reply target and the second is the user in another
    // spelling, so only Carla is left for others.
    sent.ccList = {address("anna@x.it"), address("IO@esempio.it"), address("carla@x.it", "Carla")};
    ReplyTargets targets = reply_targets(sent, accounts);
    EXPECT_EQ(targets.reply, sent.toList);
    EXPECT_EQ(targets.others, (std::vector<MailAddress>{address("carla@x.it", "Carla")}));
    // A recipient without a name is shown by the part before the @, here "bruno". The tooltip
    // spells out two names and counts the rest: three names give "e altri 1".
    EXPECT_EQ(targets.names, (std::vector<std::string>{"Anna", "bruno", "Carla"}));
    EXPECT_EQ(reply_all_tooltip(targets), "Anna, bruno e altri 1");

    MailMessage received;
    received.fromName = "Dario";
    received.fromAddress = "Dario@X.it";
    // The user is the only recipient and is left out, so others is empty and the tooltip says so
    // instead of naming the sender.
    received.toList = {address("io@esempio.it")};
    targets = reply_targets(received, accounts);
    EXPECT_EQ(targets.names, (std::vector<std::string>{"Dario"}));
    EXPECT_TRUE(targets.others.empty());
    EXPECT_EQ(reply_all_tooltip(targets), "Nessun altro destinatario in questa email");

    received.toList.push_back(address("eva@x.it"));
    received.ccList = {address("eva@x.it", "Eva")};  // in To and Cc: listed twice
    targets = reply_targets(received, accounts);
    EXPECT_EQ(targets.names, (std::vector<std::string>{"Dario", "eva", "Eva"}));
    // With two names in all there is no remainder, so the tooltip ends without a count.
    received.ccList.clear();
    EXPECT_EQ(reply_all_tooltip(reply_targets(received, accounts)), "Dario, eva");
}

TEST(MessageHeader, SenderAndRecipientTexts) {
    MailMessage message;
    message.fromAddress = "Luca.Rossi@Esempio.it";
    EXPECT_EQ(sender_display_text(message), "luca.rossi");
    // An empty name is treated like a missing one: both fall back to the lower-cased part before
    // the @.
    message.fromName = "";
    EXPECT_EQ(sender_display_text(message), "luca.rossi");
    message.fromName = "Luca";
    EXPECT_EQ(sender_display_text(message), "Luca");
    EXPECT_EQ(recipients_text(message), "");
    // With an empty To list the Cc part stands alone, without a separator before it.
    message.ccList = {address("anna@x.it")};
    EXPECT_EQ(recipients_text(message), "Cc: anna");
    message.toList = {address("bruno@x.it", "Bruno"), address("carla@x.it")};
    EXPECT_EQ(recipients_text(message), "A: Bruno, carla  ·  Cc: anna");
}

TEST(AttachmentSizeLabel, StepsByThousandsWithTheLanguagesDecimalMark) {
    struct Case {
        std::optional<std::int64_t> size;
        std::string language;
        std::optional<std::string> label;
    };
    // Decimals grow with the unit: none for KB, one for MB, two for GB. So 1,600 bytes round to 2
    // KB and 1,260,000 to 1.3 MB, while an exact 2,000,000 drops its zero. TB is the last step,
    // which gives 5000 TB. A missing or negative size gets no label.
    const std::vector<Case> cases{
        {999, "it", "999 byte"},      {1000, "it", "1 KB"},          {1499, "it", "1 KB"},
        {1600, "it", "2 KB"},         {1'260'000, "it", "1,3 MB"},   {1'260'000, "en", "1.3 MB"},
        {2'000'000, "it", "2 MB"},    {1'234'567'890, "de", "1,23 GB"}, {1'234'567'890, "ja", "1.23 GB"},
        {5'000'000'000'000'000, "it", "5000 TB"}, {std::nullopt, "it", std::nullopt}, {-1, "it", std::nullopt},
    };
    // The printed -7 marks a missing size, as no case uses that number.
    for (const Case& c : cases) EXPECT_EQ(attachment_size_label(c.size, c.language), c.label) << c.size.value_or(-7);
}

TEST(AiGlow, PaletteRunsOncePerPhaseAndIntensityScalesTheGlow) {
    // Allows a difference of one per channel, since the colours pass through HSL and back and may
    // round differently.
    const auto near = [](qui::Hsla a, qui::Hsla b) {
        const QColor x = a.to_qcolor(), y = b.to_qcolor();
        return std::abs(x.red() - y.red()) <= 1 && std::abs(x.green() - y.green()) <= 1 && std::abs(x.blue() - y.blue()) <= 1;
    };
    EXPECT_TRUE(near(ai_glow_color(0), srgb_to_hsla(0xFF9408)));
    EXPECT_TRUE(near(ai_glow_color(0.25f), srgb_to_hsla(0xDD59C9)));
    EXPECT_TRUE(near(ai_glow_color(0.5f), srgb_to_hsla(0x542EFF)));
    EXPECT_TRUE(near(ai_glow_color(0.75f), srgb_to_hsla(0x0490FF)));
    // Whole phases are the same point of the loop, so 1 and -1 both give the colour of 0.
    EXPECT_TRUE(near(ai_glow_color(1), srgb_to_hsla(0xFF9408)));
    EXPECT_TRUE(near(ai_glow_color(-1), srgb_to_hsla(0xFF9408)));
    // Midway between the colours at 0 and 0.25: red (255 + 221) / 2 = 238, which is EE.
    EXPECT_TRUE(near(ai_glow_color(0.125f), srgb_to_hsla(0xEE7668)));  // halfway, rounded per channel
    // At intensity 0 the three shadows are still there, only fully transparent, so the shape of
    // the result does not depend on the intensity.
    const AiGlow off = ai_glow(0.3f, 0), on = ai_glow(0.3f, 1);
    EXPECT_EQ(off.from.a, 0);
    EXPECT_EQ(off.shadows.size(), 3u);
    EXPECT_EQ(off.shadows[0].color.a, 0);
    EXPECT_FLOAT_EQ(on.from.a, 1);
    EXPECT_FLOAT_EQ(on.shadows[2].color.a, 0.45f);
}

TEST(StreamingText, RevealsAtLeastSixtyCharactersASecondAndCutsBackOnlyWhereTheTextChanged) {
    StreamingText stream;
    const auto t0 = StreamClock::now();
    set_streamed_text(stream, std::string(30, 'a'));
    // The first call only records the time: nothing has elapsed yet, so nothing is revealed, but
    // it already reports that another frame is needed.
    EXPECT_TRUE(advance_streamed_text(stream, t0));
    EXPECT_EQ(stream.revealed, 0u);
    advance_streamed_text(stream, t0 + std::chrono::milliseconds(100));
    EXPECT_EQ(stream.revealed, 6u);  // 60 characters a second
    // The new text shares "aaa" with the six characters shown, so the count falls from 6 to 3 and
    // not to 0.
    set_streamed_text(stream, "aaab");
    EXPECT_EQ(stream.revealed, 3u);
    // 4.9 s have passed but count as 0.1 s, worth six characters; the text has only one left, so
    // the count stops at 4.
    advance_streamed_text(stream, t0 + std::chrono::seconds(5));  // steps are capped at 0.1 s
    EXPECT_EQ(stream.revealed, 4u);
    EXPECT_TRUE(advance_streamed_text(stream, t0 + std::chrono::milliseconds(5500)));  // still glowing
    // With everything revealed, the result stays true half a second later and turns false by two
    // seconds, when the caller can stop asking for frames.
    EXPECT_FALSE(advance_streamed_text(stream, t0 + std::chrono::seconds(7)));
}

}  // namespace
}  // namespace quillery
