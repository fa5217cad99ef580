/*
 * Fetches sender icons from a script-run loopback server and checks both the result and the exact
 * requests made. A table keyed by host and path tells the server what to answer; the suite fixture
 * starts it once, and a policy routes each host to its port. A test then asks for a domain and
 * compares the paths in the server's log with the expected order. The log spans the whole suite,
 * so an exact list holds only while no earlier test has fetched from that host: give a new test a
 * host of its own. The URL checks at the end need no server.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/json.h"
#include "mail_peers.h"
#include "sender_icons/icon_fetcher.h"
#include "sender_icons/icon_png.h"
#include "test_pictures.h"

using namespace quillery;
using namespace quillery::sender_icons;

namespace {

// Writes two lowercase digits per byte, high half first, so "A" (0x41) becomes "41".
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char byte : bytes) {
        // Where char is signed, a byte such as 0xff would be -1 and index before the digit table;
        // the cast makes it 255.
        const auto c = static_cast<unsigned char>(byte);
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Bodies travel as hex because a JSON string must hold valid text, which PNG bytes are not.
Json page(const std::string& html) { return Json{{"body_hex", hex(html)}}; }
Json moved(const std::string& location) { return Json{{"status", 301}, {"headers", {{"Location", location}}}}; }
Json picture(uint32_t side) { return Json{{"body_hex", hex(quillery::testing::picture_bytes(side, side))}}; }

// The loopback HTTPS server of scripts/testenv/icon_sites.py, standing for
// every host named in its sites.
class IconSites {
public:
    // Starts the server in three steps: the table goes to a temporary file, the script gets that
    // file's path, and the first line it prints must be a JSON object with its port, certificate
    // file and log file. Reading that line waits for the script, so the port is known before any
    // test runs.
    explicit IconSites(const Json& sites) {
        char path[] = "/tmp/quillery-icon-sites-XXXXXX";
        const int fd = mkstemp(path);
        const std::string text = sites.dump();
        // A short write counts as a failure too, or the script would be given a truncated table.
        if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()))
            throw std::runtime_error("cannot write the sites file");
        close(fd);
        sites_file_ = path;
        process_ = quillery::testing::ScriptProcess::start("icon_sites.py", {sites_file_});
        // Parsing with exceptions off yields a discarded value for bad text, so a script that
        // printed something else ends in the same error as one that named no port.
        const auto info = Json::parse(process_.read_line(), nullptr, false);
        if (info.is_discarded() || !info.contains("port")) throw std::runtime_error("icon sites did not start");
        port_ = info["port"].get<int>();
        ca_file_ = info["ca_file"].get<std::string>();
        log_file_ = info["log_file"].get<std::string>();
    }
    ~IconSites() {
        process_.stop();
        std::remove(sites_file_.c_str());
    }

    // Every host is routed to the server; loopback is allowed only when asked,
    // as the test build's stand-in for the public internet.
    NetworkPolicy policy(bool allow_loopback) const {
        NetworkPolicy policy = public_network_policy();
        if (allow_loopback) {
            policy.address_allowed = [](const sockaddr& address) {
                if (address.sa_family != AF_INET) return false;
                return reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr == htonl(INADDR_LOOPBACK);
            };
        }
        policy.ca_file = ca_file_;
        policy.connect_to = {"::127.0.0.1:" + std::to_string(port_)};
        return policy;
    }

    int port() const { return port_; }

    // Reads the log afresh on each call, one line per request, so two calls can be compared to see
    // what happened between them.
    std::vector<std::string> requests() const {
        std::ifstream in(log_file_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    quillery::testing::ScriptProcess process_;
    std::string sites_file_, ca_file_, log_file_;
    int port_ = 0;
};

const std::string kSvg = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                         R"(<circle cx="10" cy="10" r="9" fill="#e33"/></svg>)";

// Keys are the host and path without a scheme. What is left out matters as well:
// missing.icons-fixture.net has no "/" entry, which makes its page the missing one, and
// /apple-touch-icon.png is listed for no host, so the fixed-path fallback has to go on to
// /favicon.ico.
Json fixture_sites() {
    return Json{
        {"links.icons-fixture.net/",
         page(R"(<html><head><LINK rel="icon" sizes="192x192" href="/broken.png">)"
              R"(<link rel="icon" href="/logo.svg"><link rel="apple-touch-icon" sizes="57x57" href="/t.png">)")},
        {"links.icons-fixture.net/broken.png", Json{{"body_hex", hex(std::string(200, 'b'))}}},
        {"links.icons-fixture.net/logo.svg", Json{{"body_hex", hex(kSvg)}}},
        {"redirect.icons-fixture.net/", moved("https://www.redirect.icons-fixture.net/")},
        {"www.redirect.icons-fixture.net/", page(R"(<link rel="icon" href="img/i.png">)")},
        {"www.redirect.icons-fixture.net/img/i.png", picture(48)},
        {"big.icons-fixture.net/", page(R"(<link rel="icon" href="/huge.png">)")},
        {"big.icons-fixture.net/huge.png", Json{{"repeat", {65, 3'000'000}}}},
        {"big.icons-fixture.net/favicon.ico", picture(32)},
        {"missing.icons-fixture.net/favicon.ico", picture(64)},
        {"plain.icons-fixture.net/", moved("http://plain.icons-fixture.net/")},
        {"plain.icons-fixture.net/favicon.ico", moved("http://plain.icons-fixture.net/favicon.ico")},
        {"mixed.icons-fixture.net/favicon.ico", picture(64)},
    };
}

class IconFetch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        quillery::testing::ensure_qt_app();
        sites_ = new IconSites(fixture_sites());
    }
    static void TearDownTestSuite() {
        delete sites_;
        sites_ = nullptr;
    }

    // Each call gives a new cancel flag and a deadline counted from now, so a slow fetch takes no
    // time from the next one.
    static FetchBudget budget() { return FetchBudget{new_cancel_flag(), FetchBudget::Clock::now() + kDomainFetchTime}; }
    static std::optional<QByteArray> fetch(const std::string& domain, bool allow_loopback = true) {
        return fetch_domain_icon(domain, {domain, "www." + domain}, budget(), sites_->policy(allow_loopback));
    }
    static std::vector<std::string> requests_of(const std::string& host) {
        std::vector<std::string> found;
        for (const std::string& line : sites_->requests()) {
            if (line.starts_with(host + "/")) found.push_back(line.substr(host.size()));
        }
        return found;
    }

    static IconSites* sites_;
};

IconSites* IconFetch::sites_ = nullptr;

}  // namespace

// The 192x192 icon ranks above the SVG, and the 57x57 touch icon comes last. The first body is 200
// letters and no picture, so the SVG is tried next; it works, and /t.png is not requested.
TEST_F(IconFetch, TriesRankedLinkTagsUntilOneGivesAPicture) {
    const auto png = fetch("links.icons-fixture.net");
    ASSERT_TRUE(png);
    const auto square = quillery::testing::decoded(png->toStdString());
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width, kIconSide);
    EXPECT_EQ(requests_of("links.icons-fixture.net"), (std::vector<std::string>{"/", "/broken.png", "/logo.svg"}));
}

// "img/i.png" has to be joined to the address the page finally came from. Joined to the host first
// asked for, it would miss the picture, which is listed under the www host.
TEST_F(IconFetch, RelativeIconsResolveAgainstTheRedirectedPage) {
    EXPECT_TRUE(fetch("redirect.icons-fixture.net"));
    EXPECT_EQ(requests_of("www.redirect.icons-fixture.net"), (std::vector<std::string>{"/", "/img/i.png"}));
}

// A body over the size limit counts as a failed candidate and does not end the search: the
// 3,000,000-repeat body is dropped and the 32-pixel favicon.ico is used. Without a page there are
// no link tags, so the fixed paths come right after "/".
TEST_F(IconFetch, OversizedBodiesAndMissingPagesFallBackToFixedPaths) {
    EXPECT_TRUE(fetch("big.icons-fixture.net"));
    EXPECT_EQ(requests_of("big.icons-fixture.net"),
              (std::vector<std::string>{"/", "/huge.png", "/apple-touch-icon.png", "/favicon.ico"}));
    EXPECT_TRUE(fetch("missing.icons-fixture.net"));
    EXPECT_EQ(requests_of("missing.icons-fixture.net"),
              (std::vector<std::string>{"/", "/apple-touch-icon.png", "/favicon.ico"}));
}

// Each path is asked for once over HTTPS; a followed redirect would have led to further requests
// for the same host.
TEST_F(IconFetch, RedirectsToPlainHttpGiveNothing) {
    EXPECT_FALSE(fetch("plain.icons-fixture.net"));
    EXPECT_EQ(requests_of("plain.icons-fixture.net"),
              (std::vector<std::string>{"/", "/apple-touch-icon.png", "/favicon.ico"}));
}

TEST_F(IconFetch, LoopbackIsRefusedWithoutTheTestOverride) {
    // Compares the length of the whole log, because an earlier test may already have fetched from
    // this host.
    const auto before = sites_->requests().size();
    EXPECT_FALSE(fetch("links.icons-fixture.net", false));
    EXPECT_EQ(sites_->requests().size(), before);  // no connection was made

    // No test policy is handed to this agent, so its own rules must turn down a local name, both
    // loopback literals and a private address.
    HttpAgent agent(std::chrono::seconds(8), "Quillery", true);
    for (const char* url : {"https://localhost/", "https://127.0.0.1/", "https://[::1]/", "https://192.168.1.10/"})
        EXPECT_FALSE(agent.fetch_capped(url, 1000, budget())) << url;
}

// A name server stand-in: "mixed.icons-fixture.net" is routed to a name that
// resolves to the given addresses, every other name as the system says.
NetworkPolicy resolving_mixed_host_to(NetworkPolicy policy, int port, std::vector<std::string> addresses) {
    // Goes to the front because the catch-all entry behind it also matches this host and would win
    // if it came first.
    policy.connect_to.insert(policy.connect_to.begin(), "mixed.icons-fixture.net::mixed.invalid:" + std::to_string(port));
    // The list is captured by copy, since the resolver runs after this function has returned.
    policy.resolve = [addresses](const std::string& host, const std::string& service, std::chrono::milliseconds limit) {
        if (host != "mixed.invalid") return system_resolve(host, service, limit);
        ResolvedAddresses found;
        for (const std::string& text : addresses) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            inet_pton(AF_INET, text.c_str(), &v4.sin_addr);
            sockaddr_storage address{};
            std::memcpy(&address, &v4, sizeof v4);
            found.push_back(address);
        }
        return found;
    };
    return policy;
}

// Every address of a name is judged before the first connection: one refused
// address keeps the whole host unreached, though the allowed one would answer.
TEST_F(IconFetch, ANameWithAnyRefusedAddressIsNotReachedAtAll) {
    // Leaves out the www host: the special route does not cover it, so it would take the catch-all
    // route to the server.
    const auto fetch_with = [](std::vector<std::string> addresses) {
        return fetch_domain_icon("mixed.icons-fixture.net", {"mixed.icons-fixture.net"}, budget(),
                                 resolving_mixed_host_to(sites_->policy(true), sites_->port(), std::move(addresses)));
    };
    // Both orders are tried, so the outcome cannot hang on which address comes first; an empty
    // list must fail as well.
    EXPECT_FALSE(fetch_with({"127.0.0.1", "10.0.0.7"}));
    EXPECT_FALSE(fetch_with({"10.0.0.7", "127.0.0.1"}));
    EXPECT_FALSE(fetch_with({}));
    EXPECT_TRUE(requests_of("mixed.icons-fixture.net").empty()) << "no connection was made";
    // Shows that the route itself works, so the refusals above come from the addresses. It must
    // stay after the empty-log check, as it adds requests for this host.
    EXPECT_TRUE(fetch_with({"127.0.0.1"}));
    EXPECT_FALSE(requests_of("mixed.icons-fixture.net").empty());
}

TEST_F(IconFetch, WritesTheIconPrivatelyUnlessCancelled) {
    // The process id keeps parallel runs apart. The folder is removed and not created again here,
    // so the fetch has to make it.
    const auto folder = std::filesystem::temp_directory_path() / ("quillery-icon-files-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    IconFetchRequest request{"missing.icons-fixture.net", {"missing.icons-fixture.net"},
                             folder / "missing.icons-fixture.net.png", new_cancel_flag()};
    ASSERT_TRUE(run_icon_fetch(request, sites_->policy(true)));
    struct stat info {};
    ASSERT_EQ(stat(request.icon_file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The first run's file has to go, or the existence check below would find it and say nothing
    // about the cancelled run.
    std::filesystem::remove(request.icon_file);
    request.cancel->store(true);
    EXPECT_FALSE(run_icon_fetch(request, sites_->policy(true)));
    EXPECT_FALSE(std::filesystem::exists(request.icon_file));
    std::filesystem::remove_all(folder);
}

// A port is accepted when it is the scheme's own, 443 or 80, and is left out of the result. Other
// ports, credentials and other schemes give no host.
TEST(IconUrls, PlainWebHosts) {
    EXPECT_EQ(plain_web_host("https://example.com:443/x"), "example.com");
    EXPECT_EQ(plain_web_host("http://example.com:80/"), "example.com");
    EXPECT_FALSE(plain_web_host("https://example.com:8443/"));
    EXPECT_FALSE(plain_web_host("https://u:p@example.com/"));
    EXPECT_FALSE(plain_web_host("ftp://example.com/"));
}
