/*
 * Checks how sign-in codes and links are picked out of a mail. The code tests go through
 * prepare_access_input, which chooses and shortens the text, and then find_access_code. The link
 * tests call access_matches, which takes the raw subject, plain text and HTML and returns a code,
 * a link or nothing. The remaining tests cover the word matching and link_host, which reduces a
 * link to its host name.
 */
#include "access/access_code.h"
#include "access/keyword_match.h"
#include "access/sign_in_link.h"

#include <gtest/gtest.h>

#include <array>

namespace quillery {
namespace {

// Passes no HTML, so the body given is the text that is searched.
std::optional<AccessCode> code_of(std::string_view subject, std::string_view body) {
    return find_access_code(prepare_access_input(subject, body, std::nullopt));
}

// The code is the cleaned value and matched the text as it stood in the mail: "482-913" gives the
// code 482913 but keeps its hyphen in matched. A row sets both or neither, which the loop below
// relies on.
struct CodeCase {
    std::string subject;
    std::string body;
    std::optional<std::string> code;
    std::optional<std::string> matched;
};

TEST(AccessCode, FindsAndRejectsCandidates) {
    // Neighbouring rows often differ in one detail, to pin down a limit. 1999 and 2024 are refused
    // as codes while 1899 and 2100 pass, 111111 is refused while 111222 passes, and AB12CD is
    // taken on a line of its own but not after "Your code is". Currency signs or names, a percent
    // sign and symbols such as = # @ / _ touching the digits rule a number out. When two codes
    // qualify, the first is returned.
    const CodeCase cases[] = {
        {"Benvenuto", "Il tuo codice di verifica è 482913", "482913", "482913"},
        {"Accesso", "Inserisci il codice:\n482 913\nScade tra 10 minuti.", "482913", "482 913"},
        {"Accesso", "Codice:\n482-913", "482913", "482-913"},
        {"Accesso", "Codice:\n482\u2010913", "482913", "482\u2010913"},
        {"Accesso", "Codice:\n482\u2013913", "482913", "482\u2013913"},
        {"Conferma", "Ordine n. 12345678 spedito", std::nullopt, std::nullopt},
        {"Your verification code", "Ecco: 482913 grazie", std::nullopt, std::nullopt},
        {"Codice di accesso: 736251", "", "736251", "736251"},
        {"Codice", "codice 1234567890", std::nullopt, std::nullopt},
        {"Login", "Your code is AB12CD", std::nullopt, std::nullopt},
        {"Login", "Enter this code\nAB12CD", "AB12CD", "AB12CD"},
        {"Login", "Your code is ABCDEF or abc123", std::nullopt, std::nullopt},
        {"Codice", "Il codice 123456 \u20AC", std::nullopt, std::nullopt},
        {"Codice", "Il codice $ 123456", std::nullopt, std::nullopt},
        {"Codice", "Il codice 123456 EUR", std::nullopt, std::nullopt},
        {"Codice", "Il codice 123456 euro", std::nullopt, std::nullopt},
        {"Codice", "Il codice 123456 Chf", std::nullopt, std::nullopt},
        {"Codice", "Il codice 123456%", std::nullopt, std::nullopt},
        {"Codice", "Il codice 1999", std::nullopt, std::nullopt},
        {"Codice", "codice 2024", std::nullopt, std::nullopt},
        {"Codice", "codice 1899", "1899", "1899"},
        {"Codice", "codice 2100", "2100", "2100"},
        {"Codice", "codice 111111", std::nullopt, std::nullopt},
        {"Codice", "codice =123456", std::nullopt, std::nullopt},
        {"Codice", "codice 123456#", std::nullopt, std::nullopt},
        {"Codice", "codice @123456", std::nullopt, std::nullopt},
        {"Codice", "codice /123456", std::nullopt, std::nullopt},
        {"Codice", "codice 123456_", std::nullopt, std::nullopt},
        {"Codice", "codice 3,123456", std::nullopt, std::nullopt},
        {"Codice", "codice 123456:30", std::nullopt, std::nullopt},
        {"Codice", "codice 12.12.2025", std::nullopt, std::nullopt},
        {"Avviso", "Numero d'ordine:\n84736251", std::nullopt, std::nullopt},
        {"Codice", "codice tel. 123456", std::nullopt, std::nullopt},
        {"Codice", "codice tel.123456", std::nullopt, std::nullopt},
        {"Hi", "Tel.0612345 codice 123456", "123456", "123456"},
        {"Codice", "authcode 123456", "123456", "123456"},
        {"Codice", "codes 123456", std::nullopt, std::nullopt},
        {"Hi", "codes 123456", std::nullopt, std::nullopt},
        {"Hi", "Bestätigungscode: 123456", "123456", "123456"},
        {"Hi", "código: 123456", "123456", "123456"},
        {"Hi", "codice 111222 oppure codice 333444", "111222", "111222"},
        {"Hi", "code 1234 ABC123", "1234", "1234"},
    };
    for (const auto& c : cases) {
        auto found = code_of(c.subject, c.body);
        // Must stand before the expectations, so that a failure names the row it came from.
        SCOPED_TRACE(c.subject + " | " + c.body);
        EXPECT_EQ(found.has_value(), c.code.has_value());
        // A mismatch in presence is already reported above without ending the test, so this guard
        // keeps an empty optional from being dereferenced.
        if (found && c.code) {
            EXPECT_EQ(found->code, *c.code);
            EXPECT_EQ(found->matched_text, *c.matched);
        }
    }
}

TEST(AccessInput, BodySelectionAndLimits) {
    // Plain text made only of white space counts as missing, so the HTML is used, and its two
    // table cells become two lines.
    auto input = prepare_access_input("S", std::string_view("  \n "), std::string_view("<td>Codice</td><td>123456</td>"));
    EXPECT_EQ(input.body, "Codice\n123456");
    // Markup inside the plain-text part is removed as well.
    input = prepare_access_input("S", std::string_view("<div>Codice: 123456</div>"), std::nullopt);
    EXPECT_EQ(input.body, "Codice: 123456");
    // The code starts after 7000 letters, beyond the 6000 bytes that are kept, so it is not found.
    input = prepare_access_input("S", std::string(7000, 'a') + " codice 123456", std::nullopt);
    EXPECT_EQ(input.body.size(), 6000u);
    EXPECT_FALSE(find_access_code(input));
    // In UTF-8 "é" takes two bytes, here the 4096th and 4097th. The subject comes back with 4095
    // bytes, so the character is dropped whole and no half of it is left.
    std::string subject(4095, 's');
    subject += "é";
    EXPECT_EQ(prepare_access_input(subject, std::nullopt, std::nullopt).subject.size(), 4095u);
    EXPECT_EQ(prepare_access_input("S", std::nullopt, std::nullopt).body, "");
}

TEST(KeywordMatch, NormalizesAndMatchesWords) {
    // Letters lose case and accents, "ß" becomes a single "s" and the curly apostrophe a straight
    // one, while "æ" and "÷" stay as they are.
    EXPECT_EQ(normalize_for_match("VERIFICACIÓN Straße l’ufficio æ÷"), "verificacion strase l'ufficio æ÷");
    // How strictly a word must stand alone differs between these keywords. "pin" is not found
    // inside "spinta", "code" may end a longer word as in "smscode" but not be followed by a
    // letter as in "codes", and "codice" is found even in the middle of "ilcodicex".
    constexpr std::array<std::string_view, 2> words{"pin", "code"};
    EXPECT_TRUE(contains_keyword("il pin: 12", words));
    EXPECT_FALSE(contains_keyword("spinta", words));
    // The accented letter after "pin" counts as part of the word, although it is not ASCII.
    EXPECT_FALSE(contains_keyword("pinè", words));
    EXPECT_TRUE(contains_keyword("smscode", words));
    EXPECT_FALSE(contains_keyword("codes", words));
    constexpr std::array<std::string_view, 1> long_word{"codice"};
    EXPECT_TRUE(contains_keyword("ilcodicex", long_word));
}

// Leaves out the plain text, so a link found can only come from the anchors in the HTML.
std::optional<AccessMatch> html_match(std::string_view subject, std::string_view html) {
    return access_matches(subject, std::nullopt, html);
}

TEST(SignInLink, ScoresAnchors) {
    // Subject, address and anchor text all speak of signing in here. The cases below take such
    // hints away one by one.
    auto m = html_match("Accedi a Quillery", "<p>Ciao</p><a href=\"https://app.example.com/login?x=1\">Accedi</a>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://app.example.com/login?x=1");
    EXPECT_FALSE(m->code);

    // The same anchor under a subject that says nothing about access gives no match.
    EXPECT_FALSE(html_match("Novità", "<a href=\"https://app.example.com/login\">Accedi</a>"));
    // A fitting subject is not enough when neither the address nor the anchor text fits; in the
    // next case the text alone makes up for the plain /home address.
    EXPECT_FALSE(html_match("Accedi", "<a href=\"https://app.example.com/x\">Benvenuto</a>"));
    m = html_match("Accedi", "<a href=\"https://app.example.com/home\">Accedi</a>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://app.example.com/home");

    // Under the neutral text "Clicca qui", a path ending in 30 characters is accepted, while one
    // ending in "short" is not.
    const std::string token(30, 'k');
    m = html_match("Il tuo link magico", "<a href='https://e.example/magic/" + token + "'>Clicca qui</a>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://e.example/magic/" + token);
    EXPECT_FALSE(html_match("Il tuo link magico", "<a href='https://e.example/magic/short'>Clicca qui</a>"));

    // The entity in the attribute is decoded, so the link can be opened as returned.
    m = html_match("Sign in", "<a href=\"https://e.example/login?a=1&amp;b=2\">Sign in</a>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://e.example/login?a=1&b=2");
}

TEST(SignInLink, ExclusionsAndSkippedAddresses) {
    // The subject and most texts would suit a sign-in link, so one detail decides each row. The
    // first three carry a word such as unsubscribe, privacy or help in the address or text, and
    // the next two lead to social networks. The rest are not well-formed absolute web addresses:
    // another scheme, a relative path, a backslash, a space, an escaped host, a port that is no
    // number, and an empty host.
    const char* excluded[] = {
        "<a href=\"https://e.example/login/unsubscribe\">Accedi</a>",
        "<a href=\"https://e.example/login\">Privacy e accesso</a>",
        "<a href=\"https://e.example/help/login\">Accedi</a>",
        "<a href=\"https://www.facebook.com/login\">Accedi</a>",
        "<a href=\"https://x.com/login\">Accedi</a>",
        "<a href=\"mailto:login@e.example\">Accedi</a>",
        "<a href=\"/login\">Accedi</a>",
        "<a href=\"https://e.example\\@trusted.example/login\">Accedi</a>",
        "<a href=\"https://e.example/lo gin\">Accedi</a>",
        "<a href=\"https://%65vil.example/login\">Accedi</a>",
        "<a href=\"https://e.example:abc/login\">Accedi</a>",
        "<a href=\"https:///login\">Accedi</a>",
    };
    for (const char* html : excluded) {
        EXPECT_FALSE(html_match("Accedi", html)) << html;
    }
    // An excluded anchor still keeps the plain-text addresses out.
    EXPECT_FALSE(access_matches("Accedi", std::string_view("Accedi: https://e.example/login"),
                                std::string_view("<a href=\"https://e.example/unsubscribe\">x</a>")));
}

TEST(SignInLink, AnchorLimit) {
    std::string html;
    // The 256 news anchors use up the limit, so the sign-in anchor, the 257th, is not considered.
    for (int i = 0; i < 256; ++i) {
        html += "<a href=\"https://e.example/news\">Novità</a>";
    }
    html += "<a href=\"https://e.example/login\">Accedi</a>";
    EXPECT_FALSE(html_match("Accedi", html));
}

TEST(SignInLink, PlainTextAddresses) {
    // The "!." at the end belongs to the sentence and is cut off the address.
    auto m = access_matches("Accedi al tuo account", std::string_view("Accedi al tuo account:\n\nhttps://e.example/login!.\n"),
                            std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://e.example/login");
    // The closing parenthesis ends the first address and is not part of the link.
    m = access_matches("Login", std::string_view("Sign in (https://e.example/auth) or [https://e.example/other]"),
                       std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://e.example/auth");
    // The two lines differ only in the host, so the first one wins.
    m = access_matches("Verify", std::string_view("Verify: https://a.example/verify\nVerify: https://b.example/verify"),
                       std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, "https://a.example/verify");
    // The scheme must be in lower case for an address in plain text to be noticed.
    EXPECT_FALSE(access_matches("Verify", std::string_view("Verify: HTTPS://a.example/verify"), std::nullopt));
}

TEST(AccessMatches, CodeAndLinkTogether) {
    // A code is enough for a match. The news address does not qualify, so link stays empty.
    auto m = access_matches("Il tuo codice", std::string_view("Codice: 123456\nNovità: https://e.example/news"),
                            std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, "123456");
    EXPECT_EQ(m->matched_text, "123456");
    EXPECT_FALSE(m->link);
    EXPECT_FALSE(access_matches("Newsletter", std::string_view("Accedi: https://e.example/login"), std::nullopt));
}

TEST(LinkHost, HostOfTheLink) {
    AccessMatch m;
    EXPECT_FALSE(link_host(m));
    m.link = "https://user:pw@WWW.Example.COM:8443/path?q=1#frag";
    EXPECT_EQ(link_host(m), "www.example.com");
    // The prefix is removed repeatedly, not just once.
    m.link = "https://www.www.Example.com/";
    EXPECT_EQ(link_host(m), "example.com");
    // The host starts after the last @, and a question mark ends it even without a slash.
    m.link = "http://a@b@host.example?x";
    EXPECT_EQ(link_host(m), "host.example");
    m.link = "https://www./";
    EXPECT_FALSE(link_host(m));
}

}  // namespace
}  // namespace quillery
