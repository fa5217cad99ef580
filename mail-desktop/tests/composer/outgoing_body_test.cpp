// The bodies a mail leaves with and the queued record prepared for it: the
// signature and quotation in both forms, the kinds' threading headers, the
// send time and the attachment budget.
#include "composer/composer_send.h"
#include "composer/send_checks.h"
#include "local_zone.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Checks the plain and HTML bodies of an outgoing mail and the record queued from them. The
// helpers build an account with a signature, an answered message and the input of a reply.
// composer_bodies turns that input into both forms, and prepare_send takes the input and the
// bodies to settle the send time, the threading fields and the room left for attachments. The
// input only points at the original, so the tests keep that message in a local of their own.
constexpr std::string_view kOpening =
    "<div style=\"font-family:-apple-system,'Helvetica Neue',Helvetica,Arial,sans-serif;font-size:14px;color:#18181b;\">";
// Only the body keeps its spaces: a signature's or an original's HTML has
// line breaks and indents of its own source.
constexpr std::string_view kBodyOpen = "<div style=\"white-space:pre-wrap;\">";

// Body, signature and quotation are joined by blank lines, and a part that is absent leaves no gap
// behind. The body is not trimmed: "  spazi  " keeps its blanks on both sides.
TEST(ComposePlainBody, SignatureAndQuotationFollowTheBodyAsTyped) {
    const struct {
        std::string body;
        // No value means no signature, while an empty string is a signature without text and still
        // brings the "-- " line.
        std::optional<std::string> signature;
        std::string quoted, expected;
    } cases[] = {
        {"Ciao", std::nullopt, "", "Ciao"},
        {"Ciao", std::string(), "", "Ciao\n\n-- \n"},
        {"Ciao", std::string("Anna"), "> domanda", "Ciao\n\n-- \nAnna\n\n> domanda"},
        {"  spazi  ", std::nullopt, "> q", "  spazi  \n\n> q"},
        {"", std::nullopt, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(compose_plain_body(c.body, c.signature, c.quoted), c.expected) << c.body;
}

// The pre-wrap div closes right after the body, so the signature and the quote sit outside it,
// directly in the styled outer div.
TEST(WrapHtmlBody, OneStyledDivAroundBodySignatureAndQuote) {
    // Checks the length of the expected opening by itself, so an accidental edit of that constant
    // shows before the longer comparisons fail.
    EXPECT_EQ(kOpening.size(), 113u);
    const std::string body = std::string(kOpening) + std::string(kBodyOpen);
    EXPECT_EQ(wrap_html_body("<div>x</div>", std::nullopt, ""), body + "<div>x</div></div></div>");
    // An empty signature adds nothing here: one pair of breaks stands before the quote, while the
    // plain form would still write its delimiter.
    EXPECT_EQ(wrap_html_body("<div>x</div>", std::string(), "<q>"), body + "<div>x</div></div><br><br><q></div>");
    EXPECT_EQ(wrap_html_body("b", std::string("<i>s</i>"), ""), body + "b</div><br><br><i>s</i></div>");
}

// Fills text and html whatever the kind is, so a test can pair the HTML kind with an empty text.
// The id "a" is the one reply_input names as the sending account.
Account account_signing(SignatureKind kind, std::string text, std::string html = "") {
    Account account;
    account.id = "a";
    AccountSignature signature;
    signature.kind = kind;
    signature.text = std::move(text);
    signature.html = std::move(html);
    account.signatureConfig = signature;
    return account;
}

MailMessage answered() {
    MailMessage message;
    message.id = "m1";
    message.subject = "Domanda";
    message.fromName = "Bob";
    message.fromAddress = "bob@example.test";
    // A UTC time, since sys_days counts from the system clock's epoch; in Rome it is 14:05 on that
    // winter day.
    message.date = std::chrono::sys_days{std::chrono::year{2025} / 3 / 3} + 13h + 5min;
    message.htmlBody = "<html><body><p>Quanto costa?</p></body></html>";
    return message;
}

// The plain quotation comes ready made in state.quoted, while the HTML quote is built from the
// original message. A test can therefore take away one and keep the other.
SendInput reply_input(const std::vector<Account>& accounts, const MailMessage& original) {
    SendInput input;
    input.state.kind = ComposerKind::Reply;
    input.state.account_id = "a";
    input.state.subject = "Re: Domanda";
    input.state.body = "Dieci euro.";
    input.state.quoted = "> Quanto costa?";
    input.state.in_reply_to = "<domanda@x>";
    // Oldest first, ending with the answered mail, the same id as in in_reply_to.
    input.state.references = {"<prima@x>", "<domanda@x>"};
    input.state.original_id = original.id;
    // Keeps a pointer, not a copy: the caller's message has to outlive the input.
    input.original = &original;
    input.accounts = accounts;
    input.language = "it";
    input.to = {{std::string("Bob"), "bob@example.test"}};
    return input;
}

TEST(ComposerBodies, AnAnswerCarriesSignatureThenTheQuoteInBothForms) {
    // The intro above the HTML quote gives the original's date in local time, so a fixed zone
    // makes the body the same on any machine.
    LocalZone zone("Europe/Rome");
    const std::vector<Account> accounts{account_signing(SignatureKind::text, "Anna")};
    const MailMessage original = answered();
    const OutgoingBodies bodies = composer_bodies(reply_input(accounts, original));
    EXPECT_EQ(bodies.plain, "Dieci euro.\n\n-- \nAnna\n\n> Quanto costa?");
    // Only the start, the end and the seam before the blockquote are compared; the intro's full
    // wording with its date is left to the quote block's own tests.
    EXPECT_TRUE(bodies.html.starts_with(std::string(kOpening) + std::string(kBodyOpen) +
                                        "<div>Dieci euro.</div></div><br><br><div>Anna</div><br><br>"))
        << bodies.html;
    EXPECT_NE(bodies.html.find("ha scritto:</div><blockquote"), std::string::npos);
    EXPECT_TRUE(bodies.html.ends_with("<p>Quanto costa?</p></blockquote></div>")) << bodies.html;
    EXPECT_EQ(bodies.bytes(), bodies.plain.size() + bodies.html.size());
}

// Three things remove the signature: the switch in the state, an account that is not in the list,
// and a text signature with no text. An HTML signature with an empty text form stays, because its
// HTML still has something to show.
TEST(ComposerBodies, SignatureOffGoneOrEmptyTextLeavesItOut) {
    const MailMessage original = answered();
    const std::vector<Account> empty_text{account_signing(SignatureKind::text, "")};
    const std::vector<Account> image_only{account_signing(SignatureKind::html, "", "<img src=\"cid:logo\">")};
    SendInput off = reply_input(image_only, original);
    off.state.include_signature = false;
    EXPECT_EQ(composer_bodies(off).plain, "Dieci euro.\n\n> Quanto costa?");
    SendInput gone = reply_input({}, original);
    EXPECT_EQ(composer_bodies(gone).plain, "Dieci euro.\n\n> Quanto costa?");
    EXPECT_EQ(composer_bodies(reply_input(empty_text, original)).plain, "Dieci euro.\n\n> Quanto costa?");
    const OutgoingBodies image = composer_bodies(reply_input(image_only, original));
    // One line break ends the "-- " line and two more separate the empty signature from the
    // quotation, which makes three in a row.
    EXPECT_EQ(image.plain, "Dieci euro.\n\n-- \n\n\n> Quanto costa?") << "an empty text form still gets the delimiter";
    EXPECT_NE(image.html.find("<br><br><img src=\"cid:logo\">"), std::string::npos);
}

// body_html takes the place of the HTML made from state.body, while the plain form goes on using
// state.body and state.quoted. With a null original the HTML ends after the body, yet the plain
// text keeps its quotation.
TEST(ComposerBodies, TheEditorsHtmlStandsForAFormattedBodyAndAGoneOriginalDropsOnlyTheHtmlQuote) {
    const MailMessage original = answered();
    SendInput input = reply_input({}, original);
    input.body_html = "<div><b>Dieci</b> euro.</div>";
    input.original = nullptr;
    const OutgoingBodies bodies = composer_bodies(input);
    EXPECT_EQ(bodies.html, std::string(kOpening) + std::string(kBodyOpen) + "<div><b>Dieci</b> euro.</div></div></div>");
    EXPECT_EQ(bodies.plain, "Dieci euro.\n\n> Quanto costa?");
}

// A plain-text reader sees no links: their addresses follow the texts that
// do not show them, in the body and in an HTML or built signature.
TEST(ComposerBodies, ThePlainTextNamesTheAddressesItsLinksHide) {
    const MailMessage original = answered();
    // The text form is empty, so the plain signature has to be worked out from this HTML. The
    // upper-case tag with single quotes checks that the reading depends on neither letter case nor
    // quote style.
    Account account = account_signing(SignatureKind::html, "",
                                      "<p>Anna<br><a href=\"https://esempio.it/chi\">Chi sono</a> - "
                                      "<A HREF='mailto:anna@esempio.it'>anna@esempio.it</A> "
                                      "<a href=\"tel:+39333\">chiama</a> <a href=\"ftp://x.it\">file</a></p>");
    std::vector<Account> accounts{account};
    SendInput input = reply_input(accounts, original);
    input.state.body = "Dieci euro, vedi qui.";
    // Run lengths over the body: 17 characters for "Dieci euro, vedi ", 3 for "qui" with the link
    // and 1 for the full stop, 21 together, the length of the body.
    input.state.body_format = R"([[17,{}],[3,{"a":"https://esempio.it/listino"}],[1,{}]])";
    const OutgoingBodies bodies = composer_bodies(input);
    // The address follows its text in angle brackets. The mailto link already shows its address
    // and gets no second one, the tel link keeps its scheme, and the ftp link keeps only its text.
    EXPECT_EQ(bodies.plain, "Dieci euro, vedi qui <https://esempio.it/listino>.\n\n-- \n"
                            "Anna\nChi sono <https://esempio.it/chi> - anna@esempio.it chiama <tel:+39333> file"
                            "\n\n> Quanto costa?");
    EXPECT_NE(bodies.html.find("<a href=\"https://esempio.it/chi\">Chi sono</a> - "), std::string::npos)
        << "the HTML part is left as it was";

    AccountSignature built;
    built.kind = SignatureKind::builder;
    built.fields = default_signature_fields();
    built.fields.fullName = "Anna";
    built.fields.phone = "+39 333 123";
    built.fields.email = "anna@esempio.it";
    built.fields.website = "esempio.it";
    accounts.front().signatureConfig = built;
    // The input is made anew from the changed accounts, so this body carries the built signature
    // in place of the HTML one.
    const std::string signature = composer_bodies(reply_input(accounts, original)).plain;
    EXPECT_EQ(signature.find(" <"), std::string::npos) << "a built signature shows its addresses: " << signature;
}

// The undo delay counts only when no time was chosen. With a delay of 10 the mail leaves at now +
// 10s, with 0 at now itself, and with a chosen time at exactly that time: now + 24h, not 10
// seconds later.
TEST(PrepareSend, TheSendTimeIsTheChosenOneOrNowPlusTheUndoDelay) {
    const MailMessage original = answered();
    // Read once and passed to the three calls, so the expected times can be compared exactly
    // instead of within a tolerance.
    const UtcTime now = utc_now();
    SendInput input = reply_input({}, original);
    input.undo_send_seconds = 10;
    const OutgoingBodies bodies = composer_bodies(input);
    const PendingSend later = prepare_send(input, bodies, "/tmp/Outbox", now);
    EXPECT_EQ(later.send_at, now + 10s);
    EXPECT_FALSE(later.scheduled);
    input.undo_send_seconds = 0;
    EXPECT_EQ(prepare_send(input, bodies, "/tmp/Outbox", now).send_at, now);
    input.send_at = now + 24h;
    input.undo_send_seconds = 10;
    const PendingSend scheduled = prepare_send(input, bodies, "/tmp/Outbox", now);
    EXPECT_EQ(scheduled.send_at, now + 24h);
    EXPECT_TRUE(scheduled.scheduled);
    // Two records prepared from the same mail and the same moment still get different ids, so one
    // queued item can be told from the other.
    EXPECT_NE(scheduled.item_id, later.item_id);
    // The budget is what the size limit leaves after both body forms, because bytes() adds the
    // plain and the HTML sizes.
    EXPECT_EQ(later.budget, kMailSizeLimit - bodies.bytes());
}

// An answer names the mail it replies to; a forward does not, but it keeps the references and the
// id of the original.
TEST(PrepareSend, TheQueuedMailKeepsTheThreadingOfItsKind) {
    const MailMessage original = answered();
    SendInput input = reply_input({}, original);
    input.state.draft = AgentDraft{};
    input.state.draft->id = "bozza-1";
    input.attachments = {{"/home/anna/conto.pdf", "conto.pdf", 10}};
    const PendingSend reply = prepare_send(input, composer_bodies(input), "/tmp/Outbox", utc_now());
    EXPECT_EQ(reply.mail.in_reply_to, "<domanda@x>");
    EXPECT_EQ(reply.mail.references, input.state.references);
    EXPECT_EQ(reply.mail.original_id, "m1");
    EXPECT_EQ(reply.mail.draft_id, "bozza-1");
    EXPECT_TRUE(reply.mail.html_body);
    EXPECT_TRUE(reply.mail.attachments.empty()) << "filled with the copies once staged";
    EXPECT_EQ(reply.sources, input.attachments);
    // Only the kind changes. The state still holds in_reply_to, so its absence below is the work
    // of prepare_send.
    input.state.kind = ComposerKind::Forward;
    const PendingSend forward = prepare_send(input, composer_bodies(input), "/tmp/Outbox", utc_now());
    EXPECT_FALSE(forward.mail.in_reply_to);
    EXPECT_EQ(forward.mail.references, input.state.references);
    EXPECT_EQ(forward.mail.original_id, "m1");
}

}  // namespace
}  // namespace quillery::test
