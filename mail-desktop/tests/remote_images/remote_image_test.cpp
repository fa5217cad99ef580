/*
 * Loads mail pictures over real HTTP through the fetch pool and the cache, with one loopback
 * server playing the public web site and a second one that counts connections that must not
 * happen. The tests that draw a mail register routes, call show() to parse and render it, and pump
 * events with wait_until() until the cache has finished with each picture. After that request()
 * gives the final outcome, a picture or nothing. The queue test talks to the cache directly
 * instead, because it needs exact numbers of running and waiting fetches. What the servers
 * recorded then shows which downloads took place.
 */
#include "loopback_http_server.h"

#include "mail_html/parse_mail_html.h"
#include "mail_html/render_mail_html.h"
#include "qui/app.h"
#include "qui/div.h"
#include "qui/testing.h"
#include "remote_images/image_fetch_pool.h"
#include "remote_images/remote_content_rule.h"
#include "remote_images/remote_image_cache.h"
#include "theme/theme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillery {
namespace {

using testing::HttpRoute;
using testing::LoopbackHttpServer;

// Hosts that look public; the test policy routes them to loopback servers.
constexpr const char* kPublicHost = "images.quillery-test.net";
constexpr const char* kRebindHost = "rebind.quillery-test.net";

// A single flat colour compresses very well, so even 5000 x 4000 pixels, 80 MB raw, make a body
// far smaller than that.
std::string png_of(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The location is sent as given, so it may be a whole address or just a path such as "/pic.png" on
// the same host.
HttpRoute redirect_to(const std::string& location) { return {302, {{"Location", location}}, "", false}; }

// The test build's stand-in for the internet: the public-looking host goes to
// `site` and is the only loopback address allowed; the rebinding host resolves
// to the loopback `listener`, which the public-address rule must refuse.
NetworkPolicy test_policy(const LoopbackHttpServer& site, const LoopbackHttpServer& listener) {
    NetworkPolicy policy = public_network_policy();
    // The port and the original rule are copied into the lambda, which therefore does not depend
    // on the servers or on this function's locals.
    const int allowed_port = site.port();
    auto is_public = policy.address_allowed;
    policy.address_allowed = [allowed_port, is_public](const sockaddr& address) {
        if (address.sa_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            if (v4.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && ntohs(v4.sin_port) == allowed_port) return true;
        }
        return is_public(address);
    };
    // Each entry reads host:port:address:port. A request for port 80 of the made-up name is thus
    // led to the port the server was given, without a DNS entry for the name.
    policy.connect_to = {std::string(kPublicHost) + ":80:127.0.0.1:" + std::to_string(site.port()),
                         std::string(kRebindHost) + ":80:127.0.0.1:" + std::to_string(listener.port())};
    return policy;
}

// Pumps the event loop until the condition holds; false after the limit.
bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds returns true without
    // running an event.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Call show() before all_finished() or source(): both read the document it sets, which is null
// until then.
class RemoteImageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        install_theme(build_theme(false, 0));
        // The cache is given a function that starts the pool, and a second one to call when a
        // redraw is due.
        cache = std::make_shared<RemoteImageCache>([this] { return ImageFetchPool::start(test_policy(site, listener)); },
                                                   [this] {
                                                       ++redraws;
                                                       // A redraw can be asked for while no window is open,
                                                       // between two calls of show() or in a test that
                                                       // draws nothing; it is still counted.
                                                       if (window) window->window().notify();
                                                   });
        // render_mail_html() is not passed the cache, so this global slot is what links the
        // renderer to it.
        qui::App::get().set_global(std::make_shared<RemoteImageLoaderSlot>(RemoteImageLoaderSlot{cache}));
        site.route("/pic.png", {200, {{"Content-Type", "image/png"}}, png_of(40, 20), false});
    }
    void TearDown() override {
        // The window's view and the redraw function use this fixture, so the window goes before
        // anything else. The empty slot then keeps the next test from finding this cache.
        window.reset();
        qui::App::get().set_global(std::make_shared<RemoteImageLoaderSlot>());
    }

    // Draws the mail as the reading pane does under the given preference.
    void show(const std::string& html, RemoteImages preference, bool shown_for_message = false) {
        window.reset();  // its element state holds the document it drew
        document = parse_mail_html(html, {});
        allowed = remote_images_allowed(preference, shown_for_message);
        // The view reads document and allowed through the fixture each time it is drawn, so both
        // must be set before the window is made.
        window = std::make_unique<qui::testing::TestWindow>(qui::testing::view_of([this](qui::Window& w) {
            return qui::into_element(qui::div().size_full().child(render_mail_html(document, 1, allowed, w)));
        }));
        // Drawing is what runs render_mail_html(), so requests for allowed pictures start here and
        // the caller can wait for them straight away.
        window->draw();
    }
    bool all_finished() const {
        for (const RemoteImageSource& source : document->remote_images)
            if (!cache->finished(source)) return false;
        return true;
    }
    // The reference points into the current document. Copy the source if it is needed after
    // another show(), which replaces that document.
    const RemoteImageSource& source(const std::string& url) const {
        for (const RemoteImageSource& each : document->remote_images)
            if (each.url == url) return each;
        throw std::runtime_error("no remote image " + url);
    }
    // No port is given, so the address means port 80, the one the connect_to entries of
    // test_policy() match.
    std::string site_url(const std::string& path) const { return std::string("http://") + kPublicHost + path; }

    // Both servers are declared before the cache, so they are destroyed after it and are still
    // there while it goes away.
    LoopbackHttpServer site;
    LoopbackHttpServer listener;
    std::shared_ptr<RemoteImageCache> cache;
    std::unique_ptr<qui::testing::TestWindow> window;
    SharedMailDocument document;
    bool allowed = false;
    int redraws = 0;
};

// Seven addresses in three groups: three name the local machine outright, one is a public-looking
// name that leads to the listener, and three are redirects from the allowed site to local targets.
TEST_F(RemoteImageLoading, LocalAddressesAreNeverContactedWhateverThePreference) {
    const std::string port = std::to_string(listener.port());
    site.route("/to-loopback", redirect_to("http://127.0.0.1:" + port + "/e.png"));
    site.route("/to-localhost", redirect_to("http://localhost:" + port + "/f.png"));
    site.route("/to-file", redirect_to("file:///etc/hostname"));
    std::string html;
    for (const std::string& url :
         {"http://127.0.0.1:" + port + "/a.png", "http://localhost:" + port + "/b.png", "http://[::1]:" + port + "/c.png",
          std::string("http://") + kRebindHost + "/d.png", site_url("/to-loopback"), site_url("/to-localhost"),
          site_url("/to-file")})
        html += "<img src='" + url + "' alt=x>";

    // The order matters for the counts below: under "ask" nothing is fetched, so the single
    // request for each redirect must come from the "always" pass.
    for (RemoteImages preference : {RemoteImages::ask, RemoteImages::always}) {
        SCOPED_TRACE(preference == RemoteImages::ask ? "ask" : "always");
        show(html, preference);
        ASSERT_EQ(document->remote_images.size(), 7u);
        EXPECT_EQ(cache->document_count(), 1u);  // recorded even when nothing may load
        if (preference == RemoteImages::ask) {
            for (const RemoteImageSource& each : document->remote_images) EXPECT_FALSE(cache->holds(each));
        } else {
            ASSERT_TRUE(wait_until([&] { return all_finished(); }));
            for (const RemoteImageSource& each : document->remote_images) EXPECT_FALSE(cache->request(each));
            // The redirects were fetched from the public-looking host; their targets were not.
            EXPECT_EQ(site.requests_of("/to-loopback"), 1u);
            EXPECT_EQ(site.requests_of("/to-localhost"), 1u);
        }
        // The server counts at accept, so even a connection that sent no request would show here.
        EXPECT_EQ(listener.connections(), 0u);
    }
}

TEST_F(RemoteImageLoading, APublicHostLoadsOnlyOnceAllowedAndRedraws) {
    const std::string html = "<p><img src='" + site_url("/pic.png") + "'> <img src='" + site_url("/pic.png") +
                             "'> <img src='" + site_url("/pic.png") + "'></p>";
    show(html, RemoteImages::ask);
    // Three img elements with the same address give one entry, which is why one download can serve
    // them all.
    ASSERT_EQ(document->remote_images.size(), 1u);
    EXPECT_FALSE(cache->holds(source(site_url("/pic.png"))));

    show(html, RemoteImages::ask, true);  // "Mostra immagini"
    ASSERT_TRUE(wait_until([&] { return all_finished(); }));
    EXPECT_GE(redraws, 1);
    const auto picture = cache->request(source(site_url("/pic.png")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(40, 20));
    EXPECT_EQ(site.requests_of("/pic.png"), 1u);  // three uses, one download
    EXPECT_EQ(site.accept_headers().back(), "image/*");
    // The picture costs 40 x 20 = 800 pixels, taken once although it is used three times.
    EXPECT_EQ(source(site_url("/pic.png")).pixel_budget->remaining(), kFreshPixelBudget - 800);

    // The same address in another mail is another download.
    show(html + "<p>altro</p>", RemoteImages::always);
    ASSERT_TRUE(wait_until([&] { return all_finished(); }));
    // The count rises from 1 to 2, so a picture is not shared between mails by its address alone.
    EXPECT_EQ(site.requests_of("/pic.png"), 2u);
}

TEST_F(RemoteImageLoading, AnswersDecideByTheirBytesBeforeTheirDeclaredType) {
    // A binary PPM of 3 x 2 pixels: at three bytes a pixel its data are the 18 bytes that follow
    // the header.
    const std::string ppm = std::string("P6\n3 2\n255\n") + std::string(18, '\x7f');
    site.route("/404.png", {404, {{"Content-Type", "text/html"}}, "<html>not here</html>", false});
    site.route("/text.png", {200, {{"Content-Type", "text/plain"}}, png_of(5, 5), false});
    // The same PPM bytes are served with and without a type. They load just when the header names
    // the format, in whatever letter case and with parameters after it, while the PNG above loads
    // in spite of "text/plain".
    site.route("/anymap", {200, {{"Content-Type", "Image/X-Portable-Anymap; charset=binary"}}, ppm, false});
    site.route("/untyped", {200, {}, ppm, false});
    site.route("/error-png", {500, {{"Content-Type", "text/html"}}, png_of(6, 6), false});
    struct Case {
        std::string path;
        std::optional<QSize> size;
    } cases[] = {{"/404.png", std::nullopt},
                 {"/text.png", QSize(5, 5)},
                 {"/anymap", QSize(3, 2)},
                 {"/untyped", std::nullopt},
                 {"/error-png", QSize(6, 6)}};  // an error status is read like any answer
    std::string html;
    for (const Case& c : cases) html += "<img src='" + site_url(c.path) + "'>";
    show(html, RemoteImages::always);
    ASSERT_TRUE(wait_until([&] { return all_finished(); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto picture = cache->request(source(site_url(cases[i].path)));
        // Comparing optional sizes checks both things at once: whether there is a picture, and
        // that it is the one this route served.
        EXPECT_EQ(picture ? std::optional<QSize>(picture->size()) : std::nullopt, cases[i].size) << cases[i].path;
    }
}

TEST_F(RemoteImageLoading, LimitsOnRedirectsBodySizeAndPixels) {
    // /hop1 leads to /pic.png and each further one to the hop before it, so /hopN takes N
    // redirects: five still load, the sixth is too many.
    for (int hop = 1; hop <= 6; ++hop)
        site.route("/hop" + std::to_string(hop), redirect_to(hop == 1 ? "/pic.png" : "/hop" + std::to_string(hop - 1)));
    std::string exact = png_of(4, 4);
    // Padded to exactly the largest accepted body. The next route adds one byte to it, so the pair
    // pins the limit on both sides.
    exact.resize(kMaxRemoteImageBytes, '\0');  // trailing bytes after the picture's end
    site.route("/exact.png", {200, {}, exact, false});
    site.route("/over.png", {200, {}, exact + '\0', false});
    // 5000 x 4000 is 20 million pixels: a valid PNG that must still give no picture.
    site.route("/huge.png", {200, {}, png_of(5000, 4000), false});
    const std::string paths[] = {"/hop5", "/hop6", "/exact.png", "/over.png", "/huge.png"};
    // Expected results, matched to paths by index.
    const bool loads[] = {true, false, true, false, false};
    std::string html;
    for (const std::string& path : paths) html += "<img src='" + site_url(path) + "'>";
    show(html, RemoteImages::always);
    ASSERT_TRUE(wait_until([&] { return all_finished(); }));
    for (std::size_t i = 0; i < std::size(paths); ++i) EXPECT_EQ(cache->request(source(site_url(paths[i]))).has_value(), loads[i]) << paths[i];
}

TEST_F(RemoteImageLoading, AFullQueueGivesNothingAndDroppedDocumentsAreSkipped) {
    site.route("/slow.png", {200, {}, png_of(2, 2), true});
    auto busy_budget = std::make_shared<PixelBudget>();
    std::vector<RemoteImageSource> busy, waiting;
    // The query makes each address different for the cache, while the server ignores it when it
    // looks up the route. Each worker therefore gets a fetch of its own that is held.
    for (std::size_t i = 0; i < kImageFetchWorkers; ++i)
        busy.push_back({site_url("/slow.png?" + std::to_string(i)), busy_budget});
    for (const RemoteImageSource& each : busy) EXPECT_FALSE(cache->request(each));
    // This wait must come before the queue is filled: a worker still free would take a waiting
    // request and leave room for the extra one.
    ASSERT_TRUE(site.wait_for_held(kImageFetchWorkers));  // every worker is fetching

    auto queued_budget = std::make_shared<PixelBudget>();
    // Fills the queue to the last place. These paths have no route, but the test expects that they
    // are never asked for.
    for (std::size_t i = 0; i < kImageFetchQueueCapacity; ++i)
        waiting.push_back({site_url("/queued-" + std::to_string(i) + ".png"), queued_budget});
    for (const RemoteImageSource& each : waiting) EXPECT_FALSE(cache->request(each));
    for (const RemoteImageSource& each : waiting) EXPECT_FALSE(cache->finished(each));

    const RemoteImageSource extra{site_url("/extra.png"), std::make_shared<PixelBudget>()};
    EXPECT_FALSE(cache->request(extra));
    EXPECT_TRUE(cache->finished(extra));  // refused at once, and it stays without a picture
    EXPECT_FALSE(cache->request(extra));

    // The waiting requests' document goes away: the workers skip them unfetched.
    MailDocument dropped;
    dropped.remote_images = waiting;
    cache->release_document(dropped);
    // All waiting requests share this budget, and releasing their document empties it.
    EXPECT_EQ(queued_budget->remaining(), 0u);
    // Released only after the document is dropped; the other way round, freed workers could start
    // on the queued addresses.
    site.release_held();
    ASSERT_TRUE(wait_until([&] {
        for (const RemoteImageSource& each : busy)
            if (!cache->finished(each)) return false;
        return true;
    }));
    // Just the held fetches reached the server, one per worker: neither a queued address nor the
    // extra one did.
    EXPECT_EQ(site.requests().size(), kImageFetchWorkers);
}

TEST_F(RemoteImageLoading, ADocumentGoneReleasesItsPicturesAtTheNextRender) {
    show("<img src='" + site_url("/pic.png") + "'>", RemoteImages::always);
    ASSERT_TRUE(wait_until([&] { return all_finished(); }));
    // A copy, because the next show() replaces the document that source() refers into.
    const RemoteImageSource old = source(site_url("/pic.png"));
    // The new mail has no pictures, so the count falls to 0 rather than moving to another
    // document.
    show("<p>un'altra mail, senza immagini</p>", RemoteImages::always);
    EXPECT_EQ(cache->document_count(), 0u);
    EXPECT_FALSE(cache->holds(old));
    EXPECT_EQ(old.pixel_budget->remaining(), 0u);
}

// Blanks around the type and parameters after the semicolon are dropped and letters become lower
// case; a non-ASCII letter or a NUL gives no type at all. The NUL case passes the length 10
// explicitly, since a plain literal would end after "image/png".
TEST(RemoteImageContentType, MimeTypeOfTheHeader) {
    EXPECT_EQ(mime_type_of(" Image/JPG ; charset=x"), "image/jpg");
    EXPECT_EQ(mime_type_of("image/png\t"), "image/png");
    EXPECT_EQ(mime_type_of("image/p\xc3\xa9ng"), std::nullopt);
    EXPECT_EQ(mime_type_of(std::string("image/png\0", 10)), std::nullopt);
}

}  // namespace
}  // namespace quillery
