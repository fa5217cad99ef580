#include "rich/link_normalize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillery {
namespace {

struct LinkCase {
    std::string typed;
    std::optional<std::string> link;
};

void expect_links(std::initializer_list<LinkCase> cases) {
    for (const LinkCase& c : cases) EXPECT_EQ(normalize_link(c.typed), c.link) << c.typed;
}

TEST(NormalizeLink, CompletesBareHostsAndMailAddresses) {
    expect_links({
        {"example.com", "https://example.com"},
        {"  example.com/a?b=c \n", "https://example.com/a?b=c"},
        {"\xC2\xA0" "example.com\xE3\x80\x80", "https://example.com"},  // no-break and ideographic spaces
        {"anna@example.com", "mailto:anna@example.com"},
        {"anna@example.com/inbox", "https://anna@example.com/inbox"},
        {"www.example.com:8080/x", "https://www.example.com:8080/x"},
        {"ab", "https://ab"},
    });
}

TEST(NormalizeLink, KeepsAllowedSchemesAsTyped) {
    expect_links({
        {"https://example.com", "https://example.com"},
        {"HTTP://Example.COM/Path", "HTTP://Example.COM/Path"},
        {"MailTo:anna@example.com", "MailTo:anna@example.com"},
        {"http://a", std::nullopt},  // 8 bytes: a scheme with one letter
        {"http://ab", "http://ab"},
        {"mailto:", "mailto:"},
        {"mailto:a", "mailto:a"},
    });
}

// A foreign "://" is refused even inside a query. Blanks are trimmed at the ends but refused in
// the middle.
TEST(NormalizeLink, RefusesOtherSchemesBlanksAndControls) {
    expect_links({
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"https://", std::nullopt},
        {"http://", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"JavaScript:alert(document.cookie)", std::nullopt},
        {" javascript://%0aalert(1)", std::nullopt},
        {"data:text/html;base64,PHNjcmlwdD4=", std::nullopt},
        {"vbscript:msgbox", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.com", std::nullopt},
        {"example.com/redirect?to=ftp://x", std::nullopt},
        {"localhost:8080", std::nullopt},
        {"exa mple.com", std::nullopt},
        {"example.com/a\tb", std::nullopt},
        {"https://example.com/\x01", std::nullopt},
        {"https://example.com/\x7F", std::nullopt},
        {"https://example.com/\xC2\x85x", std::nullopt},  // U+0085, a C1 control
        {"https://example.com/\xC2\x9F", std::nullopt},
    });
}

// The limit applies after trimming and before the scheme is added: 2048 bytes give a link of 2056.
TEST(NormalizeLink, LimitsTheTrimmedTextTo2048Bytes) {
    const std::string host(2048, 'a');
    EXPECT_EQ(normalize_link(host), "https://" + host);
    EXPECT_EQ(normalize_link(" " + host + " "), "https://" + host);
    EXPECT_EQ(normalize_link(host + "a"), std::nullopt);
}

}  // namespace
}  // namespace quillery
