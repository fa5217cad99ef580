/*
 * Runs fetch_update_text against HTTP servers started by the tests themselves. A handler turns
 * each request into an HttpAnswer, and the server keeps a list of requests, so a test can check
 * both the text or error returned and how many requests were made to get it. The cases cover
 * redirects, refused addresses, the size and encoding of the body, the time budget and proxy
 * settings.
 */
#include "updates/update_fetch.h"

#include "support/http_test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillery {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;
using ::testing::HasSubstr;

// Fifteen seconds for the whole fetch, redirects included, and at most 262144 bytes (256 KiB) of
// body.
constexpr UpdateFetchLimits kFeedLimits{std::chrono::seconds(15), 262144};

// The first member of an HttpAnswer is the head of the response. It begins with the status line
// and may carry header lines after it, separated by CR LF, as redirect() does.
HttpAnswer ok(std::string body) { return {"HTTP/1.1 200 OK", std::move(body)}; }
// The body is not empty, so a fetch that returned the text of a redirect instead of its target
// would be noticed.
HttpAnswer redirect(int status, const std::string& location) {
    return {"HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location, "moved body"};
}

// Answers /hop/N with a redirect to /hop/N-1 and /hop/0 with the body.
HttpAnswer chain(const HttpRequest& request, int status = 302) {
    // Five characters are dropped for "/hop/", so "/hop/5" leaves 5. std::stoi throws when no
    // number follows, so this handler suits just the /hop/ paths.
    const int left = std::stoi(request.path.substr(5));
    if (left == 0) return ok("end of chain");
    return redirect(status, "/hop/" + std::to_string(left - 1));
}

TEST(UpdateFetch, FollowsEachRedirectStatus) {
    for (int status : {301, 302, 303, 307, 308}) {
        // A new server for every status keeps the request list separate, so the count of two below
        // belongs to this status alone.
        HttpTestServer server([status](const HttpRequest& request) { return chain(request, status); });
        auto body = fetch_update_text(server.url("/hop/1"), kFeedLimits);
        ASSERT_TRUE(body) << status << ": " << body.error().full();
        EXPECT_EQ(*body, "end of chain");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        // The second request must still be a GET, whichever of the five statuses sent the fetch
        // there.
        EXPECT_EQ(requests[1].method, "GET") << status;
    }
}

TEST(UpdateFetch, FiveRedirectsAtMost) {
    HttpTestServer server([](const HttpRequest& request) { return chain(request); });
    auto five = fetch_update_text(server.url("/hop/5"), kFeedLimits);
    ASSERT_TRUE(five) << five.error().full();
    // The first request plus five redirects makes six.
    EXPECT_EQ(server.requests().size(), 6u);
    auto six = fetch_update_text(server.url("/hop/6"), kFeedLimits);
    ASSERT_FALSE(six);
    EXPECT_EQ(six.error().full(), "troppi reindirizzamenti aggiornamento");
    // Six more requests, for /hop/6 down to /hop/1. The answer from /hop/1 is the sixth redirect,
    // and it is refused without asking for /hop/0, which would have made the total 13.
    EXPECT_EQ(server.requests().size(), 12u);
}

TEST(UpdateFetch, RedirectFailures) {
    struct Case {
        HttpAnswer answer;
        std::string error;
    };
    // Status 300 comes with a Location and is still reported as a plain HTTP error, so the
    // presence of that header does not make an answer a redirect. Plain http to localhost is
    // accepted in the proxy test below; the address here adds a user name and password.
    const std::vector<Case> cases = {
        {{"HTTP/1.1 302 Found", ""}, "reindirizzamento senza indirizzo"},
        {redirect(302, "http://example.org/feed"), "reindirizzamento aggiornamento non sicuro"},
        {redirect(301, "ftp://127.0.0.1/feed"), "reindirizzamento aggiornamento non sicuro"},
        {redirect(307, "http://user:pw@localhost/feed"), "reindirizzamento aggiornamento non sicuro"},
        {{"HTTP/1.1 300 Multiple Choices\r\nLocation: /x", ""}, "HTTP 300"},
        {{"HTTP/1.1 304 Not Modified", ""}, "HTTP 304"},
        {{"HTTP/1.1 404 Not Found", "missing"}, "HTTP 404"},
        {{"HTTP/1.1 503 Service Unavailable", "busy"}, "HTTP 503"},
    };
    for (const auto& c : cases) {
        HttpTestServer server([&](const HttpRequest&) { return c.answer; });
        auto body = fetch_update_text(server.url("/feed"), kFeedLimits);
        ASSERT_FALSE(body) << c.error;
        EXPECT_EQ(body.error().full(), c.error);
        // A single request shows that the fetch stopped at the first answer and did not try this
        // server again.
        EXPECT_EQ(server.requests().size(), 1u) << c.error;
    }
}

TEST(UpdateFetch, RelativeLocationResolvesAgainstTheCurrentAddress) {
    // "next?step=2" replaces the last segment of /a/start and gives /a/next?step=2, with the query
    // kept. "/files/next" starts with a slash and replaces the whole path. Resolving the first one
    // against the server root would ask for /next?step=2, and the final text would differ.
    HttpTestServer server([](const HttpRequest& request) {
        if (request.path == "/a/start") return redirect(302, "next?step=2");
        if (request.path == "/a/next?step=2") return redirect(303, "/files/next");
        return ok("at " + request.path);
    });
    auto body = fetch_update_text(server.url("/a/start"), kFeedLimits);
    ASSERT_TRUE(body) << body.error().full();
    EXPECT_EQ(*body, "at /files/next");
}

TEST(UpdateFetch, RefusedAddressesMakeNoConnection) {
    HttpTestServer server([](const HttpRequest&) { return ok("never"); });
    const std::string port = server.url("").substr(std::string("http://127.0.0.1:").size());
    for (const std::string& url : {"ftp://127.0.0.1:" + port + "/feed", "http://example.invalid:" + port + "/feed",
                                  "https://user:pw@127.0.0.1:" + port + "/feed"}) {
        auto body = fetch_update_text(url, kFeedLimits);
        ASSERT_FALSE(body) << url;
        // An address refused at the start has its own message, different from the one for a
        // refused redirect target.
        EXPECT_EQ(body.error().full(), "indirizzo aggiornamento non sicuro");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdateFetch, BodyLimitAndEncoding) {
    // The body of exactly 262144 bytes must pass and the one of 262145 must fail, so the limit
    // itself is still allowed.
    const std::string full(262144, 'a');
    HttpTestServer server([&](const HttpRequest& request) {
        if (request.path == "/exact") return ok(full);
        if (request.path == "/over") return ok(full + "a");
        // Byte 0xE9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, and as
        // nothing follows it here the text is invalid.
        return ok("caf\xe9");
    });
    auto exact = fetch_update_text(server.url("/exact"), kFeedLimits);
    ASSERT_TRUE(exact) << exact.error().full();
    EXPECT_EQ(exact->size(), full.size());
    auto over = fetch_update_text(server.url("/over"), kFeedLimits);
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().is(ErrorKind::over_limit));
    auto latin1 = fetch_update_text(server.url("/latin1"), kFeedLimits);
    ASSERT_FALSE(latin1);
    EXPECT_THAT(latin1.error().full(), HasSubstr("UTF-8"));
}

TEST(UpdateFetch, OneBudgetForAllHops) {
    // Each hop costs six seconds on the fetch's clock: the third hop still
    // starts (12 s used), the fourth finds the 15 s spent.
    std::atomic<std::int64_t> elapsed_seconds{0};
    const auto start = std::chrono::steady_clock::now();
    HttpTestServer server([&](const HttpRequest& request) {
        elapsed_seconds += 6;
        return chain(request);
    });
    // The third argument replaces the clock, so no real time has to pass. The requests for /hop/5,
    // /hop/4 and /hop/3 bring the clock to 6, 12 and 18 seconds. Starting at 5 stays within the
    // allowed number of redirects, so it is the time that ends this fetch.
    auto body = fetch_update_text(server.url("/hop/5"), kFeedLimits,
                                  [&] { return start + std::chrono::seconds(elapsed_seconds.load()); });
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().full(), "timeout aggiornamento");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST(UpdateFetch, SlowBodyEndsWithTheBudget) {
    HttpTestServer server([](const HttpRequest&) {
        // The header promises 100 bytes and the body has seven, so the fetch is left waiting for
        // the rest. No clock is passed here, and the one-second budget keeps the real wait short.
        HttpAnswer answer{"HTTP/1.1 200 OK\r\nContent-Length: 100", "partial"};
        answer.stall = true;
        return answer;
    });
    auto body = fetch_update_text(server.url("/slow"), {std::chrono::seconds(1), 262144});
    ASSERT_FALSE(body);
    EXPECT_THAT(body.error().full(), HasSubstr("timed out"));
}

class ProxyEnvironment : public ::testing::Test {
protected:
    // Environment variables belong to the whole process. Clearing them here also covers a test
    // left early through ASSERT, so the proxy addresses do not reach tests that run later.
    void TearDown() override {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "no_proxy"})
            unsetenv(name);
    }
};

TEST_F(ProxyEnvironment, ProxySettingsAreIgnored) {
    // The two servers answer with different texts, so the body itself tells which of them was
    // used.
    HttpTestServer proxy([](const HttpRequest&) { return ok("from the proxy"); });
    HttpTestServer server([](const HttpRequest&) { return ok("direct"); });
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        setenv(name, proxy.url("").c_str(), 1);
    // An inherited no_proxy could exempt localhost, and the test would then pass even if the proxy
    // variables were being read.
    unsetenv("no_proxy");
    // localhost, not the 127.0.0.1 literal, so no built-in exception can apply.
    std::string url = server.url("/feed");
    url.replace(url.find("127.0.0.1"), 9, "localhost");
    auto body = fetch_update_text(url, kFeedLimits);
    ASSERT_TRUE(body) << body.error().full();
    EXPECT_EQ(*body, "direct");
    EXPECT_TRUE(proxy.requests().empty());
}

}  // namespace
}  // namespace quillery
