// The access banner opened by the shell: what it shows, what its clicks do
// (the clipboard, the opener), and its closing timers.
#include "access/sign_in_link.h"
#include "access_banner/access_banner.h"
#include "app/access_banner_window.h"
#include "app/mail_app.h"
#include "shell_fixture.h"
#include "qui/window.h"
#include "theme/theme.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QWindow>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// A shell with a chosen appearance whose web-link hook records addresses instead of opening them,
// so tests can check what a click would have opened.
struct BannerHarness {
    explicit BannerHarness(bool dark = false)
        : shell(false, std::nullopt, [this, dark](MailAppOptions& o) {
              o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
              o.hooks.open_web_link = [this](const std::string& url) { opened.push_back(url); };
          }) {}
    MailApp& app() { return *shell.app; }
    // Null once the app has let go of the banner, which the tests read as "closed".
    std::shared_ptr<AccessBanner> banner() { return app().access.banner.lock(); }
    qui::Window& window() { return *banner()->window; }
    void click(const std::string& id) {
        qui::Window& w = window();
        // Drawn first so that the bounds belong to the banner's present content.
        w.draw();
        const auto bounds = w.bounds_of(id);
        // A failed ASSERT leaves only click(), not the test that called it.
        ASSERT_TRUE(bounds) << id;
        w.dispatch_mouse_down({bounds->center(), qui::MouseButton::Left, {}, 1});
        w.dispatch_mouse_up({bounds->center(), qui::MouseButton::Left, {}, 1});
    }

    // Declared before the shell, so it is built earlier and destroyed later than the hook that
    // writes to it.
    std::vector<std::string> opened;
    ShellHarness shell;
};

// The matched text equals the code here, and both are missing for an item with only a link.
AccessItem item(std::string id, std::optional<std::string> code, std::optional<std::string> link) {
    AccessItem out;
    out.message_id = std::move(id);
    out.sender_text = "Banca Aurora";
    out.sender_domain = "bancaaurora.example";
    out.match.code = code;
    out.match.matched_text = code;
    out.match.link = std::move(link);
    out.found_at = utc_now();
    return out;
}

TEST(AccessBanner, CodeGroupingAndWhichLinksOpen) {
    // Six digits split 3+3, seven 3+4 and eight 4+4; five digits, or a text with a letter in it,
    // stay as they are.
    const std::pair<std::string, std::string> codes[] = {
        {"482913", "482 913"}, {"1234567", "123 4567"}, {"12345678", "1234 5678"}, {"12345", "12345"}, {"12a456", "12a456"}};
    for (const auto& [code, shown] : codes) EXPECT_EQ(grouped_access_code(code), shown) << code;
    // The scheme may be in any case, and a user name or port is accepted; plain http, an empty
    // host, another scheme or a space is refused.
    const std::pair<std::string, bool> links[] = {{"https://app.example/auth?t=1", true},
                                                  {"HTTPS://App.Example/x", true},
                                                  {"https://user@app.example:8443/x", true},
                                                  {"http://app.example/auth", false},
                                                  {"https:///auth", false},
                                                  {"javascript:alert(1)", false},
                                                  {"https://app.example/a b", false}};
    for (const auto& [link, openable] : links) EXPECT_EQ(is_openable_access_link(link), openable) << link;
}

TEST(AccessBanner, CodeAndLinkCopyOnABodyClickWithThePasswordHintAndCloseAfter700Ms) {
    BannerHarness h;
    open_access_window(h.app(), item("m1", "482913", "https://app.example/auth/magic?token=x"));
    ASSERT_TRUE(h.banner());
    // The flag keeps the banner from taking the keyboard focus from the window in use.
    EXPECT_TRUE(h.window().native_window()->flags() & Qt::WindowDoesNotAcceptFocus);
    h.window().draw();
    // With both a code and a link, copying is the main action and opening the secondary one, so
    // the main open button is absent.
    EXPECT_TRUE(h.window().find_element("access-open-secondary"));
    EXPECT_TRUE(h.window().find_element("access-copy"));
    EXPECT_FALSE(h.window().find_element("access-open"));

    h.click("access-in-header");  // the body: copies, does not open
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), "482913");
    // Clipboard managers that honour this hint, such as KDE's, keep the code out of their history.
    EXPECT_EQ(mime->data("x-kde-passwordManagerHint"), "secret");
    EXPECT_TRUE(h.opened.empty());
    // Held here because the harness finds the banner through a weak pointer, and closing() is
    // still read after the app has dropped it.
    auto banner = h.banner();
    EXPECT_TRUE(banner->copied());
    // Time moves only by hand, so 699 ms and then 1 ms pin the delay to exactly 700 ms.
    h.shell.manual.advance(699ms);
    EXPECT_FALSE(banner->closing());
    h.shell.manual.advance(1ms);
    EXPECT_TRUE(banner->closing());
    EXPECT_FALSE(h.banner());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "482913") << "the clipboard keeps the code";
}

TEST(AccessBanner, ALinkOnlyItemOpensHttpsOnlyAndClosesAtOnce) {
    BannerHarness h;
    // The mixed-case host checks that the address reaches the opener unchanged.
    open_access_window(h.app(), item("m1", std::nullopt, "https://www.App.example/auth/magic?token=x"));
    h.window().draw();
    EXPECT_TRUE(h.window().find_element("access-open"));
    EXPECT_FALSE(h.window().find_element("access-copy"));
    auto banner = h.banner();
    h.click("access-banner");
    EXPECT_EQ(h.opened, (std::vector<std::string>{"https://www.App.example/auth/magic?token=x"}));
    EXPECT_TRUE(banner->closing());
    EXPECT_FALSE(h.banner());

    // Both addresses are refused without https, so the count stays at the one link the click
    // opened.
    open_access_link_text(h.app(), "http://app.example/auth");
    open_access_link_text(h.app(), "file:///etc/passwd");
    EXPECT_EQ(h.opened.size(), 1u);
}

TEST(AccessBanner, ClosesAfter180SecondsAndAReplacedBannerLeavesItsSuccessorAlone) {
    BannerHarness h;
    open_access_window(h.app(), item("m1", "111111", std::nullopt));
    auto first = h.banner();
    // The second banner opens at 100 s. At 180 s the first one's time is up while the second is 80
    // s old and must stay; at 280 s the second reaches its own 180 s.
    h.shell.manual.advance(100s);
    open_access_window(h.app(), item("m2", "222222", std::nullopt));
    auto second = h.banner();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->window, nullptr) << "the replaced window is gone";
    EXPECT_FALSE(first->closing()) << "removed silently";
    h.shell.manual.advance(80s);  // the first banner's 180 s
    EXPECT_EQ(h.banner(), second);
    EXPECT_FALSE(second->closing());
    h.shell.manual.advance(100s);
    EXPECT_TRUE(second->closing());
    EXPECT_FALSE(h.banner());
    // Replacing or closing a banner does not remove its item from the recent list, which has the
    // newest first.
    ASSERT_EQ(h.app().access.recent.size(), 2u);
    EXPECT_EQ(h.app().access.recent[0].message_id, "m2");
}

TEST(AccessBanner, DemoItemsAndPicturesLightAndDark) {
    // A view name that is not one of the demo's access views gives no item.
    EXPECT_FALSE(demo_access_items("inbox"));
    auto both = demo_access_items("access-both");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->message_id, "demo-access-both");
    // The matched text may contain the space between the digit groups, unlike in item(), where it
    // is the bare code.
    EXPECT_EQ(both->match.matched_text, "482 913");
    EXPECT_NE(both->match.link->find("/auth/magic?"), std::string::npos);
    EXPECT_FALSE(demo_access_items("access-link")->match.code);
    EXPECT_FALSE(demo_access_items("access-code")->match.link);

    const QString dir = QDir::currentPath() + "/artefacts";
    QDir().mkpath(dir);
    // Appearance is set through the start-up options, so each one needs a fresh shell; within it,
    // each view's banner replaces the one before.
    for (bool dark : {false, true}) {
        BannerHarness h(dark);
        for (const char* view : {"access-code", "access-link", "access-both"}) {
            open_access_window(h.app(), *demo_access_items(view));
            const QImage picture = h.window().render_image(2.0);
            // At scale 2 this is a banner of 368 by 118 logical pixels, the same for all three
            // views in both appearances.
            EXPECT_EQ(picture.size(), QSize(736, 236));
            picture.save(dir + "/" + view + (dark ? "-dark" : "-light") + ".png");
        }
    }
}

}  // namespace
}  // namespace quillery::test
