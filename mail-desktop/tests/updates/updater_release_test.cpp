// A release as the updater meets it: a feed and a package served on
// 127.0.0.1, signed with a key made for the test, taken from the check to
// the prepared installer, through MailApp's own updater steps.
#include "app/update_checks.h"
#include "i18n/translator.h"
#include "release_key.h"
#include "shell_fixture.h"
#include "support/http_test_server.h"
#include "updates/update_install.h"
#include "updates/update_signature.h"
#include "updates/updater.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quillery::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kVersion = "1.2.0";
constexpr const char* kPage = "https://example.org/release/1.2.0";

std::string package_bytes() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 13 % 241));
    return bytes;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The program's feed check, with this test's key and work folder, and an
// install location the test chooses: the platform's own check, or a program
// installed in place (as the per-user Windows installation is).
class LoopbackRelease final : public Updater {
public:
    LoopbackRelease(std::string feed, std::string key, fs::path temp, bool in_place)
        : feed_(std::move(feed)), key_(std::move(key)), temp_(std::move(temp)), in_place_(in_place) {}
    std::string feed_url() const override { return feed_; }
    UpdateCheckOutcome check(const std::string& feed, UpdatesChannel channel) override {
        return program_.check(feed, channel);
    }
    InstallLocation install_location() const override {
        return in_place_ ? InstallLocation{InstallLocationKind::InPlace, {}} : Updater::install_location();
    }
    PackageTrust package_trust() const override { return {key_, temp_}; }

private:
    FeedUpdater program_;
    std::string feed_, key_;
    fs::path temp_;
    bool in_place_;
};

// What the release server may get wrong.
struct Release {
    bool in_place = true;  // else the platform's own install check decides
    bool wrong_signature = false;
    bool wrong_digest = false;
};

struct ReleaseHarness {
    explicit ReleaseHarness(const Release& release)
        : server([this](const HttpRequest& request) -> HttpAnswer {
              if (request.path == "/updates/latest.json") return {"HTTP/1.1 200 OK", feed};
              if (request.path == "/files/Quillery-setup.exe") return {"HTTP/1.1 200 OK", package};
              return {"HTTP/1.1 404 Not Found", ""};
          }),
          temp(folder.path() / "tmp"),
          shell(false, std::nullopt, [this, &release](MailAppOptions& o) {
              o.updater = std::make_shared<LoopbackRelease>(server.url("/updates/latest.json"), key.public_base64(),
                                                            temp, release.in_place);
              o.executor.thread = shell.manual.held_thread();
              o.hooks.open_web_link = [this](const std::string& url) { opened.push_back(url); };
          }) {
        fs::create_directories(temp);
        const std::string signed_digest = release.wrong_digest ? sha256_hex(package + "x") : sha256_hex(package);
        const std::string signed_version = release.wrong_signature ? "1.2.1" : kVersion;
        const std::string signature = key.sign_base64(update_signed_text(signed_version, package.size(), signed_digest));
        feed = R"({"version":")" + std::string(kVersion) + R"(","notes":"Novità","url":")" + kPage +
               R"(","windows":{"url":")" + server.url("/files/Quillery-setup.exe") + R"(","size":)" +
               std::to_string(package.size()) + R"(,"sha256":")" + signed_digest + R"(","signature":")" + signature +
               R"("}})";
        shell.settle();
        shell.manual.run_threads();  // the start-up clean-up
    }

    MailApp& app() { return *shell.app; }
    // "Controlla ora": the check's thread runs against the server.
    void check_now() {
        app().check_for_updates(true);
        shell.manual.run_threads();
    }
    // "Installa", then the package job's thread and the job's watcher.
    void install() {
        install_update(app());
        shell.manual.run_threads();
        shell.manual.advance(kProgressRefresh);
    }
    std::vector<fs::path> work_folders() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp)) found.push_back(entry.path());
        return found;
    }
    bool package_requested() const {
        for (const HttpRequest& request : server.requests())
            if (request.path == "/files/Quillery-setup.exe") return true;
        return false;
    }

    TempFolder folder;
    ReleaseKey key;
    std::string package = package_bytes();
    std::string feed;
    HttpTestServer server;
    fs::path temp;
    std::vector<std::string> opened;
    ShellHarness shell;
};

TEST(UpdaterRelease, ASignedReleaseIsOfferedDownloadedAndVerified) {
    install_catalog(load_catalog("it"));
    ReleaseHarness h(Release{});
    h.check_now();
    ASSERT_TRUE(h.app().available_update) << h.app().update_status.value_or("");
    EXPECT_EQ(h.app().available_update->version, kVersion);
    ASSERT_TRUE(h.app().available_update->payload);
    EXPECT_EQ(update_action_label(h.app()), "Installa");

    install_update(h.app());
    const UpdatePhase::Downloading* running = h.app().update_phase.downloading();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->total, h.package.size());
    EXPECT_EQ(update_action_label(h.app()), "Scaricamento… 0%");
    h.shell.manual.run_threads();
    h.shell.manual.advance(kProgressRefresh);

    const UpdatePhase::Ready* ready = h.app().update_phase.ready();
    ASSERT_TRUE(ready) << h.app().update_status.value_or("");
    EXPECT_EQ(update_action_label(h.app()), "Riavvia ora");
    ASSERT_TRUE(h.app().toast);
    EXPECT_EQ(h.app().toast->text, "Quillery 1.2.0 è pronto: riavvia per completare l'aggiornamento.");
    ASSERT_TRUE(ready->update.installer);
    const std::vector<fs::path> folders = h.work_folders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0].filename().string().starts_with("quillery-update-"));
    EXPECT_EQ(*ready->update.installer, folders[0] / kInstallerFileName);
    EXPECT_EQ(read_file(*ready->update.installer), h.package);
    EXPECT_TRUE(h.opened.empty());
}

// Where the program is not installed in place (here, as on Linux always, by
// the platform's own check), the offer hands over to the release page and
// nothing is downloaded.
TEST(UpdaterRelease, WhereThePlatformCannotInstallTheOfferOpensTheReleasePage) {
    ReleaseHarness h(Release{.in_place = false});
    h.check_now();
    ASSERT_TRUE(h.app().available_update);
    h.install();
    EXPECT_EQ(h.opened, std::vector<std::string>{kPage});
    EXPECT_TRUE(h.app().update_phase.idle());
    EXPECT_FALSE(h.package_requested());
    EXPECT_TRUE(h.work_folders().empty());
}

TEST(UpdaterRelease, AWrongSignatureOrDigestIsRefusedAndLeavesNothing) {
    install_catalog(load_catalog("it"));
    struct Case {
        const char* name;
        Release release;
        const char* status;
        bool fetched;  // the signature is checked before any byte is fetched
    };
    const Case cases[] = {
        {"signature", {.wrong_signature = true}, "Aggiornamento non riuscito: firma del pacchetto non valida", false},
        {"digest", {.wrong_digest = true}, "Aggiornamento non riuscito: impronta del pacchetto non corrispondente", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseHarness h(c.release);
        h.check_now();
        ASSERT_TRUE(h.app().available_update);
        h.install();
        EXPECT_TRUE(h.app().update_phase.idle());
        EXPECT_EQ(h.app().update_status, c.status);
        EXPECT_EQ(update_action_label(h.app()), "Installa");
        EXPECT_EQ(h.package_requested(), c.fetched);
        EXPECT_TRUE(h.work_folders().empty());
        EXPECT_TRUE(h.opened.empty());
    }
}

}  // namespace
}  // namespace quillery::test
