/*
 * Checks the icon cache for sender domains without any network. A lookup returns an icon from disk
 * or nullptr, and may hand a fetch request to a hook; the fixture only records the request, and
 * the test reports its outcome through finish_icon_fetch. Until then the domain occupies one of
 * four places, even if it was cancelled. Time comes from now_, and icons and misses live in a
 * temporary directory, so opening a second cache on it acts as a restart.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "sender_icons/favicons.h"
#include "sender_icons/icon_domain.h"
#include "test_pictures.h"

using namespace quillery;
using namespace quillery::sender_icons;

namespace {

class SenderIconCache : public ::testing::Test {
protected:
    void SetUp() override {
        quillery::testing::ensure_qt_app();
        // The process id and test name keep parallel runs apart, and remove_all clears what an
        // aborted run with the same name left behind.
        data_ = std::filesystem::temp_directory_path() /
                ("quillery-favicons-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_ / "Favicons");
        std::filesystem::permissions(data_ / "Favicons", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        // A value inherited from the shell would stop the fetches that most tests count. It also
        // undoes what an earlier test set.
        unsetenv("QUILLERY_OFFLINE");
    }
    void TearDown() override { std::filesystem::remove_all(data_); }

    // Hooks capture the fixture, so a cache must not outlive it. The constructor takes demo before
    // enabled, the reverse of the order here; both are bool, so a mix-up would compile.
    std::unique_ptr<Favicons> open(bool enabled = true, bool demo = false) {
        Favicons::Hooks hooks{[this](IconFetchRequest request) { started_.push_back(std::move(request)); },
                              [this] { ++redraws_; }, [this] { return now_; }};
        return std::make_unique<Favicons>(data_, demo, enabled, hooks);
    }

    void write_file(const std::filesystem::path& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next line looks for it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path data_;
    std::vector<IconFetchRequest> started_;
    int redraws_ = 0;
    // The misses.json texts below depend on this value: 1800000000 is exactly now and 1900000000
    // lies in the future.
    std::int64_t now_ = 1'800'000'000;
};

}  // namespace

TEST_F(SenderIconCache, LooksUpNormalisedDomainsAndFetchesAtMostFourAtOnce) {
    auto cache = open();
    EXPECT_EQ(cache->icon_for_domain("  Example.COM. "), nullptr);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].domain, "example.com");
    EXPECT_EQ(started_[0].hosts, (std::vector<std::string>{"example.com", "www.example.com"}));
    EXPECT_EQ(started_[0].icon_file, data_ / "Favicons" / "example.com.png");
    cache->icon_for_domain("example.com");  // in flight: not queued again
    // b, c and d take the three places left and e.org waits. The last two names are local ones,
    // which are neither fetched nor queued.
    for (const char* domain : {"b.org", "c.org", "d.org", "e.org", "localhost", "x.local"}) cache->icon_for_domain(domain);
    EXPECT_EQ(started_.size(), 4u);
    EXPECT_EQ(cache->queue(), (std::deque<std::string>{"e.org"}));

    cache->finish_icon_fetch("example.com", started_[0].icon_file, started_[0].cancel,
                             QByteArray::fromStdString(quillery::testing::png_bytes(quillery::testing::pattern_image(128, 128, true))));
    EXPECT_EQ(redraws_, 1);
    EXPECT_EQ(started_.size(), 5u);  // the queued domain took the free place
    EXPECT_NE(cache->icon_for_domain("EXAMPLE.com"), nullptr);
}

TEST_F(SenderIconCache, QueueHoldsAtMost256Domains) {
    auto cache = open();
    // Of d0 to d260, the first four start at once and d4 to d259 fill the 256 places. The newest,
    // d260, is dropped rather than pushing out an older one.
    for (int i = 0; i < 4 + 256 + 1; ++i) cache->icon_for_domain("d" + std::to_string(i) + ".com");
    EXPECT_EQ(cache->queue().size(), 256u);
    EXPECT_EQ(cache->queue().back(), "d259.com");
}

TEST_F(SenderIconCache, KnownDomainsLimitFetchingWhileRemoteImagesAreOff) {
    auto cache = open(false);
    // The names are normalised and duplicates do no harm.
    cache->set_known_domains({"Example.com.", "example.com", "partner.net"});
    EXPECT_EQ(cache->icon_for_domain("stranger.org"), nullptr);
    EXPECT_TRUE(started_.empty());
    cache->icon_for_domain("mail.eu.example.com");
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].domain, "example.com");  // the parent stands for the subdomain

    // An icon already on disk shows whatever the setting says.
    write_file(data_ / "Favicons" / "stranger.org.png", "not validated here");
    EXPECT_NE(cache->icon_for_domain("stranger.org"), nullptr);

    // Switching the setting on lets any domain be fetched, with the hosts of known parents.
    cache->set_enabled(true);
    cache->icon_for_domain("shop.partner.net");
    ASSERT_EQ(started_.size(), 2u);
    // The domain's own hosts come first and those of the known parent follow as a fallback.
    EXPECT_EQ(started_[1].hosts, (std::vector<std::string>{"shop.partner.net", "www.shop.partner.net",
                                                           "partner.net", "www.partner.net"}));
    // Off again: fetches of unknown domains are cancelled.
    cache->set_enabled(false);
    // shop.partner.net is not itself in the known set, although its parent is, so its fetch is
    // cancelled. example.com is known and goes on.
    EXPECT_TRUE(is_set(started_[1].cancel));
    EXPECT_FALSE(is_set(started_[0].cancel));
}

TEST_F(SenderIconCache, MissesLastSevenDaysAndSurviveARestart) {
    {
        auto cache = open();
        cache->icon_for_domain("gone.com");
        ASSERT_EQ(started_.size(), 1u);
        // An empty result from a fetch that was not cancelled records a miss. Nothing visible
        // changed, so no redraw is asked for.
        cache->finish_icon_fetch("gone.com", started_[0].icon_file, started_[0].cancel, std::nullopt);
        EXPECT_EQ(redraws_, 0);
        cache->icon_for_domain("gone.com");
        EXPECT_EQ(started_.size(), 1u);
    }
    now_ += kMissLifetimeSeconds - 1;
    // Each open() makes a new cache, so the miss must come from disk. It still holds one second
    // before its lifetime is over and has ended when its age equals the lifetime.
    open()->icon_for_domain("gone.com");
    EXPECT_EQ(started_.size(), 1u);
    now_ += 1;
    open()->icon_for_domain("gone.com");
    EXPECT_EQ(started_.size(), 2u);
}

TEST_F(SenderIconCache, BadMissesFilesAndOversizedIconsAreIgnored) {
    write_file(data_ / "Favicons" / "misses.json", R"({"a.com":1800000000,"b.com":"soon"})");
    auto cache = open();
    cache->icon_for_domain("a.com");
    EXPECT_EQ(started_.size(), 1u);  // the whole file was ignored

    // The miss for a.com counts, being from this very second, while the one dated in the future
    // does not. big.com's file is one byte over the limit, so it is treated as absent and fetched
    // again.
    write_file(data_ / "Favicons" / "misses.json", R"({"a.com":1800000000,"future.com":1900000000})");
    write_file(data_ / "Favicons" / "big.com.png", std::string(kMaxIconFileBytes + 1, 'x'));
    cache = open();
    started_.clear();
    cache->icon_for_domain("a.com");
    cache->icon_for_domain("future.com");
    EXPECT_EQ(cache->icon_for_domain("big.com"), nullptr);
    ASSERT_EQ(started_.size(), 2u);
    EXPECT_EQ(started_[0].domain, "future.com");
    EXPECT_EQ(started_[1].domain, "big.com");
}

TEST_F(SenderIconCache, OfflineShowsOnlyFilesOnDisk) {
    write_file(data_ / "Favicons" / "kept.com.png", "png");
    setenv("QUILLERY_OFFLINE", "1", 1);
    auto cache = open();
    EXPECT_NE(cache->icon_for_domain("kept.com"), nullptr);
    EXPECT_EQ(cache->icon_for_domain("new.com"), nullptr);
    // Only "1" out of the two values tried switches fetching off.
    setenv("QUILLERY_OFFLINE", "yes", 1);
    open()->icon_for_domain("new.com");
    unsetenv("QUILLERY_OFFLINE");
    // The variable is unset first, so it is the demo flag alone that stops this fetch.
    open(true, true)->icon_for_domain("other.com");
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].domain, "new.com");
}

TEST_F(SenderIconCache, ClearCancelsRunningFetchesWithoutMisses) {
    auto cache = open();
    for (const char* domain : {"a.com", "b.com", "c.com", "d.com"}) cache->icon_for_domain(domain);
    write_file(data_ / "Favicons" / "old.com.png", "png");
    // Clearing empties the directory but keeps it, and sets the cancel flags without freeing the
    // places of the running fetches.
    cache->clear();
    EXPECT_FALSE(std::filesystem::exists(data_ / "Favicons" / "old.com.png"));
    EXPECT_TRUE(std::filesystem::is_directory(data_ / "Favicons"));
    for (const auto& request : started_) EXPECT_TRUE(is_set(request.cancel));

    cache->icon_for_domain("a.com");  // still in flight
    EXPECT_EQ(started_.size(), 4u);
    // The cancelled fetch wrote its file anyway: the result removes it and records no miss.
    write_file(started_[0].icon_file, "png");
    cache->finish_icon_fetch("a.com", started_[0].icon_file, started_[0].cancel, QByteArray("png"));
    EXPECT_FALSE(std::filesystem::exists(started_[0].icon_file));
    EXPECT_FALSE(std::filesystem::exists(data_ / "Favicons" / "misses.json"));
    cache->icon_for_domain("a.com");
    // With the result reported and no miss recorded, the domain can be fetched again at once.
    EXPECT_EQ(started_.size(), 5u);
}
