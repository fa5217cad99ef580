#include "updates/updater.h"

#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillery {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;

// The program's own check, end to end: the address from the environment,
// the fetch over loopback, the reader and the choice of release.
TEST(FeedUpdater, ChecksTheFeedNamedByTheEnvironment) {
    std::string body = R"({"version":"1.0.1","beta":{"version":"1.2.0-beta.1","notes":"- Nuovo","url":"https://example.org/b"}})";
    HttpTestServer server([&](const HttpRequest& request) -> HttpAnswer {
        if (request.path != "/updates/latest.json") return {"HTTP/1.1 404 Not Found", ""};
        return {"HTTP/1.1 200 OK", body};
    });
    const std::string feed = server.url("/updates/latest.json");
    ::setenv("QUILLERY_UPDATE_FEED", (" " + feed + "\n").c_str(), 1);
    FeedUpdater updater;
    EXPECT_EQ(updater.feed_url(), feed);
    ::unsetenv("QUILLERY_UPDATE_FEED");

    auto stable = updater.check(feed, UpdatesChannel::stable);
    ASSERT_TRUE(stable) << stable.error().full();
    EXPECT_FALSE(*stable);
    auto beta = updater.check(feed, UpdatesChannel::beta);
    ASSERT_TRUE(beta && *beta);
    EXPECT_EQ((*beta)->version, "1.2.0-beta.1");
    EXPECT_EQ((*beta)->url, "https://example.org/b");

    body = std::string(262145, ' ');
    EXPECT_FALSE(updater.check(feed, UpdatesChannel::stable));
    EXPECT_EQ(updater.check(server.url("/elsewhere"), UpdatesChannel::stable).error().full(), "HTTP 404");
}

}  // namespace
}  // namespace quillery
