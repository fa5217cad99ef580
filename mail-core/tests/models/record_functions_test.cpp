/*
 * Checks the free functions that build and read mail records, from address parsing through subject
 * folding, thread keys and icon domains to agent access and Unicode case rules. Each test calls
 * them on literal input and compares whole results, so the tables and literals show how odd input
 * is treated. The message tests share headers(), which gives a fresh fixture per call that a test
 * may alter before passing it to message_from_headers. Apart from the clock test, the times used
 * are fixed offsets from the epoch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/unicode.h"
#include "models/models.h"

namespace quillery {
namespace {

using namespace std::chrono_literals;

TEST(Addresses, MakeKeepsNonEmptyNamesAndLowerCasesTheAddress) {
    // An empty name becomes nullopt, while the name of two spaces on the next line is kept: the
    // test is for emptiness, not blankness. Nothing is trimmed here either, and À turning into à
    // shows that lower-casing goes beyond ASCII.
    EXPECT_EQ(make_mail_address(std::string(""), "A@B.IT"), (MailAddress{std::nullopt, "a@b.it"}));
    EXPECT_EQ(make_mail_address(std::string("  "), " ÀNNA@X.IT"), (MailAddress{"  ", " ànna@x.it"}));
}

TEST(Addresses, Parse) {
    const struct {
        std::string_view text;
        std::optional<MailAddress> expected;
    } cases[] = {
        {"\"Anna Rossi\" <Anna@Example.COM>", MailAddress{"Anna Rossi", "anna@example.com"}},
        {"Anna@home <anna-at-example>", std::nullopt},
        {"  Bea@X.it \t", MailAddress{std::nullopt, "bea@x.it"}},
        {"a@x.it <b@y.it>, <C@Z.IT>", MailAddress{"a@x.it <b@y.it>,", "c@z.it"}},
        {" \u00A0 ", std::nullopt},
        {"", std::nullopt},
        {"nobody", std::nullopt},
        {"> a@b <", MailAddress{std::nullopt, "> a@b <"}},
        {"\"\" < x@y >", MailAddress{std::nullopt, "x@y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_mail_address(c.text), c.expected) << c.text;
}

TEST(Addresses, DisplayNameAndFormat) {
    EXPECT_EQ(address_display_name({std::string(""), "anna@x.it"}), "anna");
    EXPECT_EQ(address_display_name({std::nullopt, "@x.it"}), "x.it");
    EXPECT_EQ(address_display_name({std::nullopt, "@@"}), "@@");
    EXPECT_EQ(address_display_name({std::string("Anna"), "a@x.it"}), "Anna");
    // The name is written without quotes even when it holds a comma, so this is a form for
    // display, not a quoted header value.
    EXPECT_EQ(format_mail_address({std::string("Anna, R."), "a@x.it"}), "Anna, R. <a@x.it>");
    EXPECT_EQ(format_mail_address({std::string(""), "a@x.it"}), "a@x.it");
}

TEST(Subjects, Normalize) {
    // Prefixes are peeled off repeatedly, Italian and German ones included, until none is left.
    // The colon must follow the prefix directly: "Re[2]:" and "Re :" stay in the text and are
    // merely lower-cased.
    EXPECT_EQ(normalize_subject("Re: Fwd: RE: Hello"), "hello");
    EXPECT_EQ(normalize_subject("R: I: Rif: x"), "x");
    EXPECT_EQ(normalize_subject("Re:"), "");
    EXPECT_EQ(normalize_subject("Re[2]: x"), "re[2]: x");
    EXPECT_EQ(normalize_subject("Re : x"), "re : x");
    EXPECT_EQ(normalize_subject("\u2003AW:INOLTRA: Ärger "), "ärger");
}

ParsedHeaders headers() {
    ParsedHeaders h;
    h.accountId = "a1";
    h.folderId = "a1|INBOX";
    h.folderRole = FolderRole::inbox;
    h.uid = 42;
    h.subject = "Re: Ciao";
    h.fromName = "Anna";
    h.fromAddress = "anna@x.it";
    h.date = UtcTime{} + 1000s;
    h.isFlagged = true;
    return h;
}

TEST(MessageFromHeaders, IdBodyAndFields) {
    const MailMessage m = message_from_headers(headers());
    // The id joins folder id and uid with a bar: "a1|INBOX" and 42 give "a1|INBOX|42". It
    // therefore changes whenever either of the two does.
    EXPECT_EQ(m.id, "a1|INBOX|42");
    EXPECT_EQ(m.threadKey, "subject:ciao");
    EXPECT_EQ(m.subject, "Re: Ciao");
    EXPECT_TRUE(m.isFlagged);
    EXPECT_EQ(m.date, UtcTime{} + 1000s);
    // Headers carry no content, so the body fields must stay unset and bodyFetched false until a
    // body is loaded.
    EXPECT_TRUE(m.snippet.empty());
    EXPECT_FALSE(m.textBody || m.htmlBody || m.bodyFetched);
    EXPECT_TRUE(m.attachments.empty());
}

TEST(MessageFromHeaders, ThreadKeyPreference) {
    ParsedHeaders h = headers();
    h.references = {"<r1@x>", "<r2@x>"};
    h.inReplyTo = "<p@x>";
    h.messageId = "<m@x>";
    EXPECT_EQ(message_from_headers(h).threadKey, "<r1@x>");
    // Just the first reference is looked at. When it is blank the key moves on to inReplyTo,
    // although a usable "<r2@x>" follows it in the list. After that come messageId and finally the
    // normalized subject, with blank values skipped at each step.
    h.references = {" ", "<r2@x>"};
    EXPECT_EQ(message_from_headers(h).threadKey, "<p@x>");
    h.inReplyTo = "";
    EXPECT_EQ(message_from_headers(h).threadKey, "<m@x>");
    h.messageId = "\t";
    EXPECT_EQ(message_from_headers(h).threadKey, "subject:ciao");
}

TEST(Messages, SenderAndBodyText) {
    MailMessage m = message_from_headers(headers());
    m.fromName = "";
    m.fromAddress = "ANNA@X.IT";
    EXPECT_EQ(message_sender(m), (MailAddress{std::nullopt, "anna@x.it"}));
    EXPECT_EQ(message_body_text(m), "");
    // A text body of white space counts as missing, so the HTML body is used with its tags
    // removed.
    m.textBody = " \n ";
    m.htmlBody = "<p>Dal <b>HTML</b></p>";
    EXPECT_EQ(message_body_text(m), "Dal HTML");
    // Markup inside the text body is stripped as well. The lone "<" in "a < b" is not taken for a
    // tag, and that text comes back with its outer spaces intact.
    m.textBody = "<div>Testo</div>";
    EXPECT_EQ(message_body_text(m), "Testo");
    m.textBody = "  a < b  ";
    EXPECT_EQ(message_body_text(m), "  a < b  ");
}

TEST(Providers, Presets) {
    EXPECT_FALSE(provider_preset(MailProvider::custom));
    // The bound is a literal, so a provider numbered 16 or higher would not be visited until it is
    // raised. The custom provider is skipped because it has no preset.
    for (std::size_t i = 0; i < 16; ++i) {
        const auto provider = static_cast<MailProvider>(i);
        if (provider == MailProvider::custom) continue;
        auto preset = provider_preset(provider);
        // The assertion has to stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(preset) << to_string(provider);
        EXPECT_EQ(preset->imapPort, 993);
        const bool submission = provider == MailProvider::icloud || provider == MailProvider::webde;
        EXPECT_EQ(preset->smtpPort, submission ? 587 : 465) << to_string(provider);
        EXPECT_FALSE(preset->imapHost.empty() || preset->smtpHost.empty());
    }
    EXPECT_EQ(provider_preset(MailProvider::ovh)->imapHost, provider_preset(MailProvider::ovh)->smtpHost);
    EXPECT_NE(provider_preset(MailProvider::aruba)->imapHost, provider_preset(MailProvider::arubaPEC)->imapHost);
}

TEST(Providers, EnumerationNames) {
    EXPECT_EQ(to_string(MailProvider::arubaPEC), "arubaPEC");
    EXPECT_EQ(parse_mail_provider("webde"), MailProvider::webde);
    EXPECT_FALSE(parse_mail_provider("Gmail"));
    EXPECT_EQ(to_string(FilterPeriod::olderThanMonth), "olderThanMonth");
    EXPECT_EQ(parse_folder_role("junk"), FolderRole::junk);
    EXPECT_EQ(to_string(StyleRegister::unknown), "unknown");
}

TEST(IconDomains, ForAddresses) {
    EXPECT_EQ(icon_domain_for_address("anna@acme.it"), "acme.it");
    EXPECT_EQ(icon_domain_for_address("anna@gmail.com"), std::nullopt);
    // Domains such as gmail.com and libero.it give no icon domain for a sender's address, and
    // neither does a host without a dot. The domain is the last non-empty piece around the @,
    // which is why "acme.it@" still gives "acme.it".
    EXPECT_EQ(icon_domain_for_address("anna@libero.it"), std::nullopt);
    EXPECT_EQ(icon_domain_for_address("anna@localhost"), std::nullopt);
    EXPECT_EQ(icon_domain_for_address(""), std::nullopt);
    EXPECT_EQ(icon_domain_for_address("@"), std::nullopt);
    EXPECT_EQ(icon_domain_for_address("acme.it@"), "acme.it");
}

TEST(IconDomains, TypedAndAccountDomains) {
    EXPECT_EQ(normalize_icon_domain("  HTTPS://www.Acme.IT/path?q=1 "), "acme.it");
    EXPECT_EQ(normalize_icon_domain("user@mail.acme.it:8080"), "mail.acme.it");
    EXPECT_EQ(normalize_icon_domain("www."), "");
    Account account;
    account.email = "Anna@GMail.com";
    // A blank override falls back to the email's domain. For an account gmail.com maps to
    // mail.google.com and libero.it is kept, unlike in icon_domain_for_address.
    account.iconDomain = "  ";
    EXPECT_EQ(account_icon_domain(account), "mail.google.com");
    account.email = "anna@libero.it";
    EXPECT_EQ(account_icon_domain(account), "libero.it");
    account.iconDomain = "www.Acme.it";
    EXPECT_EQ(account_icon_domain(account), "acme.it");
    // This override is not blank, so it wins even though it normalizes to nothing; the email's
    // domain is not tried.
    account.iconDomain = "://";
    EXPECT_EQ(account_icon_domain(account), "");
}

TEST(AgentPolicy, AccessActive) {
    const UtcTime now = UtcTime{} + 1000s;
    AgentAccessPolicy policy;
    EXPECT_FALSE(agent_access_active(policy, now));
    // An end time alone opens nothing while the mode is still the default. In timed mode the end
    // is exclusive: with until at 1001 s, access holds at 1000 s and is gone at 1001 s. Timed mode
    // without an end is inactive, and always mode ignores an end already past.
    policy.until = now + 1s;
    EXPECT_FALSE(agent_access_active(policy, now));
    policy.mode = AgentAccessMode::timed;
    EXPECT_TRUE(agent_access_active(policy, now));
    EXPECT_FALSE(agent_access_active(policy, now + 1s));
    policy.until.reset();
    EXPECT_FALSE(agent_access_active(policy, now));
    policy.mode = AgentAccessMode::always;
    policy.until = now - 1s;
    EXPECT_TRUE(agent_access_active(policy, now));
    EXPECT_TRUE(agent_access_active(*from_json_text<AgentAccessPolicy>(R"({"mode":"always"})")));
}

TEST(Tasks, EmptyScoreContextReadsTheClock) {
    const UtcTime before = utc_now();
    const TaskScoreContext first = empty_task_score_context();
    const TaskScoreContext second = empty_task_score_context();
    EXPECT_TRUE(first.sentCounts.empty() && second.sentCounts.empty());
    // The comparisons allow equality because two reads of the clock can fall on the same tick.
    EXPECT_LE(before, first.now);
    EXPECT_LE(first.now, second.now);
}

TEST(Unicode, CaseAndWhiteSpace) {
    // İ lowers to two code points, an i and a combining dot, so the result can have more
    // characters than the input.
    EXPECT_EQ(unicode::to_lower("ÀÉ ẞ İ Σ"), "àé ß i̇ σ");
    EXPECT_EQ(unicode::trim("\u3000\u00A0 x y\u2028\t"), "x y");
    EXPECT_TRUE(unicode::is_blank("\u2003\n"));
    // U+200B, the zero-width space, is not white space in Unicode, so text holding it is not
    // blank.
    EXPECT_FALSE(unicode::is_blank("\u200B"));
    // Numeric covers more than decimal digits: a half, a Roman numeral eight and an Arabic-Indic
    // three all pass.
    EXPECT_TRUE(unicode::is_numeric(U'\u00BD') && unicode::is_numeric(U'\u2167') && unicode::is_numeric(U'٣'));
    EXPECT_FALSE(unicode::is_numeric(U'+'));
    EXPECT_TRUE(unicode::is_alphanumeric(U'é') && !unicode::is_alphanumeric(U'-'));
    // The byte FF can't occur in valid UTF-8 and must pass through unchanged while its neighbours
    // are lowered. The literal is split because B is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(unicode::to_lower("A\xFF" "B"), "a\xFF" "b");
}

}  // namespace
}  // namespace quillery
