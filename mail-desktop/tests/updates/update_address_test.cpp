#include "updates/update_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery {
namespace {

TEST(UpdateAddress, AllowsHttpsAndLoopbackHttpOnly) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://updates.example.org/updates/latest.json", true},
        {"https://example.org:8443/x", true},
        {"http://localhost:8080/feed", true},
        {"http://LOCALHOST/feed", true},
        {"http://127.0.0.1:1/", true},
        {"http://[::1]:9999/feed", true},
        {"http://example.org/feed", false},
        {"http://127.0.0.2/feed", false},
        {"http://localhost.example.org/", false},
        {"ftp://example.org/feed", false},
        {"file:///etc/passwd", false},
        {"https://user@example.org/feed", false},
        {"https://:secret@example.org/feed", false},
        {"https://user:secret@example.org/feed", false},
        {"not an address", false},
        {"/updates/latest.json", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_allowed_update_url(c.url), c.allowed) << c.url;
}

TEST(UpdateAddress, RedirectTargets) {
    struct Case {
        std::string current;
        std::optional<std::string> location;
        bool started_on_https;
        std::string result;  // the next address, or the error text
        bool followed;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:5/a/b", "/files/next", false, "http://127.0.0.1:5/files/next", true},
        {"http://127.0.0.1:5/a/b", "c?x=1", false, "http://127.0.0.1:5/a/c?x=1", true},
        {"http://127.0.0.1:5/a", "https://example.org/p", false, "https://example.org/p", true},
        {"https://example.org/a", "//cdn.example.org/p", true, "https://cdn.example.org/p", true},
        {"https://example.org/a", "http://localhost/p", true, "reindirizzamento aggiornamento non sicuro", false},
        {"http://127.0.0.1:5/a", "http://example.org/p", false, "reindirizzamento aggiornamento non sicuro", false},
        {"http://127.0.0.1:5/a", "ftp://example.org/p", false, "reindirizzamento aggiornamento non sicuro", false},
        {"http://127.0.0.1:5/a", "https://u:p@example.org/p", false, "reindirizzamento aggiornamento non sicuro",
         false},
        {"http://127.0.0.1:5/a", std::nullopt, false, "reindirizzamento senza indirizzo", false},
    };
    for (const auto& c : cases) {
        auto next = update_redirect_target(c.current, c.location, c.started_on_https);
        ASSERT_EQ(next.has_value(), c.followed) << c.location.value_or("(none)");
        EXPECT_EQ(c.followed ? *next : next.error().full(), c.result);
    }
}

TEST(UpdateAddress, LocationBytesMustBeVisibleAscii) {
    EXPECT_FALSE(update_redirect_target("http://localhost/a", std::string("/b\x01"), false));
    EXPECT_FALSE(update_redirect_target("http://localhost/a", std::string("/caf\xc3\xa9"), false));
}

}  // namespace
}  // namespace quillery
