#include "updates/update_check.h"

#include "updates/update_build_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillery {
namespace {

std::string entry(const std::string& version, const std::string& extra = "") {
    return R"("version":")" + version + R"(")" + extra;
}

std::optional<std::string> offered(const std::string& body, bool beta) {
    auto outcome = check_update_feed(body, beta, "1.0.1");
    EXPECT_TRUE(outcome) << body;
    if (!outcome || !*outcome) return std::nullopt;
    return (*outcome)->version;
}

TEST(UpdateCheck, OffersOnlyWhatIsNewer) {
    struct Case {
        std::string version;
        std::optional<std::string> offered;
    };
    const std::vector<Case> cases = {
        {"1.0.2", "1.0.2"},   {"1.0.1", std::nullopt},   {"v1.0.1", std::nullopt}, {" 1.0.1 ", std::nullopt},
        {"1.0.1-beta.1", std::nullopt}, {"1.1", "1.1"},  {"1.0.1+7", "1.0.1+7"},   {"1.0.01", std::nullopt},
        {"1.0.1.1", std::nullopt}, {"1.0.0", std::nullopt}, {"v2", "v2"},
    };
    for (const auto& c : cases) EXPECT_EQ(offered("{" + entry(c.version) + "}", false), c.offered) << c.version;
}

TEST(UpdateCheck, ChannelChoosesTheCandidates) {
    const std::string stable_and_beta = "{" + entry("1.2.0") + R"(,"beta":{)" + entry("1.3.0-beta.1") + "}}";
    EXPECT_EQ(offered(stable_and_beta, false), "1.2.0");
    EXPECT_EQ(offered(stable_and_beta, true), "1.3.0-beta.1");
    EXPECT_EQ(offered("{" + entry("1.3.0") + R"(,"beta":{)" + entry("1.3.0-beta.2") + "}}", true), "1.3.0");
    EXPECT_EQ(offered("{" + entry("nonsense") + R"(,"beta":{)" + entry("1.1.0") + "}}", true), "1.1.0");
    EXPECT_EQ(offered("{" + entry("nonsense") + R"(,"beta":{)" + entry("1.1.0") + "}}", false), std::nullopt);
}

TEST(UpdateCheck, LaterCandidateWinsATie) {
    const std::string body = "{" + entry("1.2.0", R"(,"notes":"stable")") + R"(,"beta":{)" +
                             entry("1.2.0", R"(,"notes":"beta","url":"https://example.org/beta")") + "}}";
    auto outcome = check_update_feed(body, true, "1.0.1");
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->notes, "beta");
    EXPECT_EQ((*outcome)->url, "https://example.org/beta");
}

TEST(UpdateCheck, PageAndPackageAreKeptOnlyWhenSafe) {
    const auto with = [](const std::string& url, const std::string& package_url) {
        return "{" + entry("2.0.0", R"(,"url":")" + url + R"(","windows":{"url":")" + package_url +
                                        R"(","size":1,"sha256":"a","signature":"s"}})");
    };
    auto safe = check_update_feed(with("https://example.org/r", "https://example.org/p.exe"), false, "1.0.1");
    ASSERT_TRUE(safe && *safe);
    EXPECT_EQ((*safe)->url, "https://example.org/r");
    ASSERT_TRUE((*safe)->payload);
    EXPECT_EQ((*safe)->payload->url, "https://example.org/p.exe");
    auto unsafe = check_update_feed(with("http://example.org/r", "http://example.org/p.exe"), false, "1.0.1");
    ASSERT_TRUE(unsafe && *unsafe);
    EXPECT_FALSE((*unsafe)->url);
    EXPECT_FALSE((*unsafe)->payload);
    auto upper = check_update_feed(with("HTTPS://example.org/r", "http://localhost:9/p.exe"), false, "1.0.1");
    ASSERT_TRUE(upper && *upper);
    EXPECT_FALSE((*upper)->url);
    EXPECT_TRUE((*upper)->payload);
}

TEST(UpdateCheck, Failures) {
    auto broken_beta = check_update_feed("{" + entry("2.0.0") + R"(,"beta":{}})", false, "1.0.1");
    ASSERT_FALSE(broken_beta);
    EXPECT_THAT(broken_beta.error().full(), ::testing::StartsWith("missing field `version`"));
    auto bad_current = check_update_feed("{" + entry("2.0.0") + "}", false, "uno");
    ASSERT_FALSE(bad_current);
    EXPECT_EQ(bad_current.error().full(), "versione corrente non valida");
}

class FeedAddress : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("QUILLERY_UPDATE_FEED"); }
};

TEST_F(FeedAddress, OverrideMustPassTheAddressRule) {
    const std::string built_in(built_in_update_feed());
    struct Case {
        std::string value;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"  https://example.org/updates/latest.json \n", "https://example.org/updates/latest.json"},
        {"http://localhost:8080/feed.json", "http://localhost:8080/feed.json"},
        {"http://127.0.0.1/feed.json", "http://127.0.0.1/feed.json"},
        {"http://example.org/feed.json", built_in},
        {"ftp://example.org/feed.json", built_in},
        {"https://user@example.org/feed.json", built_in},
        {"not an address", built_in},
        {"", built_in},
    };
    for (const auto& c : cases) {
        setenv("QUILLERY_UPDATE_FEED", c.value.c_str(), 1);
        EXPECT_EQ(update_feed_url(), c.address) << c.value;
    }
    unsetenv("QUILLERY_UPDATE_FEED");
    EXPECT_EQ(update_feed_url(), built_in);
}

TEST_F(FeedAddress, ThisBuildHasNoFeedOfItsOwn) { EXPECT_EQ(built_in_update_feed(), ""); }

}  // namespace
}  // namespace quillery
