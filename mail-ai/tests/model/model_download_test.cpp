/*
 * Runs model downloads against a loopback HTTP server whose answers each test can script. The
 * fixture keeps a private models folder, the expected bytes and a matching catalogue entry; run()
 * carries one download through and reduces its events to the final text. The tests then look at
 * the requests the server saw and at the partial and installed files on disk. They cover ranges,
 * resuming, bad answers, redirects, cancellation, damaged files and the install lock.
 */
#include <gtest/gtest.h>

#include "model/model_download.h"
#include "model/model_files.h"

#include <thread>

#include <fmt/format.h>
#include "model_test_support.h"
#include "support/http_test_server.h"

namespace quillery {
namespace {

namespace fs = std::filesystem;
using test::HttpAnswer;
using test::HttpRequest;

// The largest piece asked for in one request, 16777216 bytes, so the first range of a fresh
// download ends at 16777215.
constexpr std::uint64_t kRange = 16ULL * 1024 * 1024;

// The member order matters. The spec needs the server's port and the server's thread reads script
// and data, so those two come before the server: it is destroyed first and joins its thread while
// they still exist.
struct Download : ::testing::Test {
    test::TempFolder root;
    fs::path models = test::private_models_folder(root);
    // 1000 bytes more than one range, so a fresh download needs a second, short request.
    std::string data = test::fake_model_bytes(kRange + 1000);
    CancelFlag cancel = new_cancel_flag();
    std::function<HttpAnswer(const HttpRequest&)> script = [this](const HttpRequest& request) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        if (!test::parse_range(request.range, a, b)) return HttpAnswer{"HTTP/1.1 400 Bad Request", ""};
        return test::partial_answer(data, a, b);
    };
    // Looks script up at the time of the request, so a test can replace it after the server has
    // started.
    test::HttpTestServer server{[this](const HttpRequest& request) { return script(request); }};
    ModelSpec spec = test::spec_for(data, root.path() / "scratch", server.url("/model.gguf"));
    // Plain http has to be allowed here because the test server speaks no TLS.
    HttpSettings http = [] {
        HttpSettings settings;
        settings.protocols = "http";
        settings.redirect_protocols = "http";
        return settings;
    }();

    fs::path partial() const { return partial_model_path(spec, models); }

    // Runs a download to its end and gives its Finished text.
    std::optional<std::string> run(std::vector<DownloadProgress>* progress = nullptr, bool replace_installed = false) {
        auto [sender, receiver] = make_channel<ModelDownloadEvent>();
        run_model_download(ModelDownloadJob{models, &spec, cancel, std::move(sender), http, replace_installed});
        // Three outcomes must stay apart: nullopt is success, an empty string is a cancelled run,
        // other text is the error. The starting text matches none of them, so a lost Finished
        // event cannot pass for success.
        std::optional<std::string> finished = "no Finished event";
        while (auto event = receiver.receive()) {
            if (auto* p = std::get_if<download_event::Progress>(&*event); p && progress) progress->push_back(p->progress);
            if (auto* f = std::get_if<download_event::Finished>(&*event)) finished = f->failure;
        }
        return finished;
    }
};

TEST_F(Download, FetchesInRangesVerifiesAndInstalls) {
    std::vector<DownloadProgress> progress;
    EXPECT_EQ(run(&progress), std::nullopt);
    EXPECT_TRUE(is_model_installed(spec, models));
    EXPECT_FALSE(fs::exists(partial()));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].range, "bytes=0-16777215");
    EXPECT_EQ(requests[1].range, "bytes=16777216-" + std::to_string(data.size() - 1));
    EXPECT_EQ(progress.front(), DownloadProgress(download_progress::Bytes{0, data.size()}));
    EXPECT_EQ(progress.back(), DownloadProgress(download_progress::Verifying{}));
    // Progress has to be thinned out: reporting each small chunk of 16 MiB would go far beyond
    // this bound.
    EXPECT_LE(progress.size(), 510U);
}

TEST_F(Download, ResumesFromThePartialFile) {
    test::write_file(partial(), data.substr(0, 20000));
    std::vector<DownloadProgress> progress;
    EXPECT_EQ(run(&progress), std::nullopt);
    // The 16758216 missing bytes fit into one range, so the first request already runs to the end
    // of the file.
    EXPECT_EQ(server.requests().at(0).range, "bytes=20000-" + std::to_string(data.size() - 1));
    EXPECT_EQ(progress.front(), DownloadProgress(download_progress::Bytes{20000, data.size()}));
    EXPECT_EQ(test::read_file(model_file_path(spec, models)), data);
}

// A partial file of full size leaves nothing to fetch, so the run goes straight to verification
// and installs it without a request.
TEST_F(Download, CompletePartialFileIsOnlyVerified) {
    test::write_file(partial(), data);
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Download, BadAnswersFailAndKeepTheBytes) {
    struct Case {
        std::string name;
        std::function<HttpAnswer(const HttpRequest&)> answer;
        std::string error;
    };
    // With 1000 bytes on disk exactly one full range is missing, so each case meets a request for
    // bytes 1000 to kRange + 999, the last index of the data.
    const std::string prefix = data.substr(0, 1000);
    const Case cases[] = {
        {"200 ignoring the range",
         [&](const HttpRequest&) { return HttpAnswer{"HTTP/1.1 200 OK\r\nContent-Length: 10", "0123456789"}; },
         "Download del modello non riuscito (HTTP 200, intervallo non supportato)"},
        {"404", [&](const HttpRequest&) { return HttpAnswer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", ""}; },
         "Download del modello non riuscito (HTTP 404, intervallo non supportato)"},
        {"wrong range",
         [&](const HttpRequest&) {
             return HttpAnswer{"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/99\r\nContent-Length: 10",
                               "0123456789"};
         },
         "Intervallo della risposta del modello non valido"},
        {"wrong length",
         [&](const HttpRequest&) {
             // The range is the right one, but a length of 5 contradicts it, so the answer is
             // refused before its body reaches the file.
             return HttpAnswer{fmt::format("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-{}/{}\r\n"
                                           "Content-Length: 5",
                                           data.size() - 1, data.size()),
                               "01234"};
         },
         "Dimensione della risposta del modello non valida"},
        {"truncated body",
         [&](const HttpRequest&) {
             // The header still announces the full range while the body ends after 5000 bytes, as
             // with a dropped connection.
             HttpAnswer answer = test::partial_answer(data, 1000, kRange + 999);
             answer.body.resize(5000);
             return answer;
         },
         "Download del modello interrotto: riprova per continuare"},
    };
    for (const Case& c : cases) {
        test::write_file(partial(), prefix);
        script = c.answer;
        EXPECT_EQ(run(), c.error) << c.name;
        const std::string kept = test::read_file(partial());
        // Bytes received before a cut are good and stay for the next try: 1000 + 5000 gives 6000.
        // The other answers are refused whole and leave the 1000 bytes as they were.
        const std::string expected = c.name == "truncated body" ? data.substr(0, 6000) : prefix;
        EXPECT_EQ(kept.size(), expected.size()) << c.name;
        // Compared as a bool, so a failure does not print the binary content.
        EXPECT_TRUE(kept == expected) << c.name;
    }
}

TEST_F(Download, RedirectsAreFollowedOnlyOnAllowedSchemes) {
    // A copy is needed: script is about to be overwritten, and calling it from the new lambda
    // would recurse.
    const auto original = script;
    script = [&](const HttpRequest& request) {
        if (request.path == "/model.gguf") {
            return HttpAnswer{"HTTP/1.1 302 Found\r\nLocation: /moved.gguf\r\nContent-Length: 0", ""};
        }
        return original(request);
    };
    EXPECT_EQ(run(), std::nullopt);
    // Without this the second run would find the model installed and never reach the redirect.
    fs::remove(model_file_path(spec, models));
    // The first address may still be http, but the redirect leads to http again and is now
    // refused.
    http.redirect_protocols = "https";
    const auto refused = run();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("Impossibile raggiungere il server del modello: ")) << *refused;
}

TEST_F(Download, CancelDuringAStallKeepsThePartialFile) {
    // The server raises the flag itself, then sends 3000 bytes of a full range and holds the
    // connection open. The client therefore has to notice the flag while no more data comes.
    script = [&](const HttpRequest&) {
        HttpAnswer answer = test::partial_answer(data, 0, kRange - 1);
        answer.body.resize(3000);
        answer.stall = true;
        cancel->store(true);
        return answer;
    };
    EXPECT_EQ(run(), std::string());
    // How many bytes arrive before the flag is seen depends on timing, so only an upper bound is
    // checked.
    EXPECT_LE(test::read_file(partial()).size(), 3000U);
}

TEST_F(Download, CorruptDownloadIsRemovedAndSoIsACorruptInstalledFile) {
    std::string corrupt = data;
    // Flipping one bit past the header keeps the size and the magic right, so the digest alone can
    // find the damage.
    corrupt[500] = static_cast<char>(corrupt[500] ^ 1);
    test::write_file(partial(), corrupt);
    const std::string damaged = "Il modello scaricato è danneggiato (controllo di integrità non superato)";
    EXPECT_EQ(run(), damaged);
    EXPECT_FALSE(fs::exists(partial()));
    // An installed file is verified too. The run removes the damaged one and reports it, but does
    // not fetch the model again.
    test::write_file(model_file_path(spec, models), corrupt);
    EXPECT_EQ(run(), damaged);
    EXPECT_FALSE(fs::exists(model_file_path(spec, models)));
}

// A file a load already found damaged is not read again: it goes, and the
// model is fetched afresh in the same run.
TEST_F(Download, AnInstalledFileKnownDamagedIsReplacedUnread) {
    // The size is right and the content wrong, so a check by size would accept this file; the
    // replace flag is what gets it fetched again.
    test::write_file(model_file_path(spec, models), std::string(data.size(), 'x'));
    EXPECT_EQ(run(nullptr, true), std::nullopt);
    EXPECT_EQ(test::read_file(model_file_path(spec, models)), data);
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().range, "bytes=0-16777215");
}

TEST_F(Download, SecondDownloadAndDeletionAreRefusedWhileOneRuns) {
    // The test holds the lock itself to stand for a running download. Both attempts run in threads
    // of their own, since trying a mutex the same thread already holds would prove nothing.
    std::lock_guard held(model_install_lock());
    std::optional<std::string> second;
    std::thread([&] { second = run(); }).join();
    EXPECT_EQ(second, "Download del modello ancora in corso");
    auto [sender, receiver] = make_channel<Result<void>>();
    // The lambda is mutable so that the captured sender can be moved on into the job.
    std::thread([&, s = std::move(sender)]() mutable { run_model_delete({models, &spec, std::move(s)}); }).join();
    EXPECT_EQ(receiver.receive()->error().full(), "Download del modello ancora in corso");
}

}  // namespace
}  // namespace quillery
