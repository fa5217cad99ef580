/*
 * Takes update packages through prepare_update_package, from the signed description to the
 * installer on disk. The fixture makes a package, a fresh release key and an empty directory;
 * job_for signs the description, and a local HTTP server supplies the bytes. Failing cases change
 * one part of this and check the error text, the requests made and that no work folder remains.
 * The last test runs a job on a thread of its own and receives its outcome.
 */
#include "updates/update_package.h"

#include "release_key.h"
#include "support/http_test_server.h"
#include "updates/update_signature.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quillery {
namespace {

namespace fs = std::filesystem;
using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;

// Makes the same 300000 bytes every time, with values from 0 to 250: byte 1 is 7, and byte 36 is
// 252 % 251 = 1. The pattern repeats every 251 bytes.
std::string package_bytes() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
    return bytes;
}

std::string ascii_lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class UpdatePackage : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = fs::temp_directory_path() / ("update-package-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(temp_);
        fs::create_directories(temp_);
    }
    void TearDown() override { fs::remove_all(temp_); }

    // A job for the package, signed over the given description.
    PackageJob job_for(const std::string& url, const std::string& version = "1.2.0") {
        // The signature starts empty because the text to sign is built from the version, size and
        // digest of this same job. The address is not part of that text, so one signature holds
        // wherever the package is served from.
        PackageJob job{url, test::sha256_hex(package_), "", package_.size(), version, new_download_progress()};
        job.signature = key_.sign_base64(update_signed_text(version, job.size, job.sha256));
        return job;
    }
    // Pairs the key that signatures must match with the directory in which work folders are made.
    PackageTrust trust() const { return {key_.public_base64(), temp_}; }

    // Lists whatever lies in the test directory, files as well as folders, so an empty result
    // means that nothing at all was left behind.
    std::vector<fs::path> work_folders() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp_)) found.push_back(entry.path());
        return found;
    }

    std::string package_ = package_bytes();
    test::ReleaseKey key_;
    fs::path temp_;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST_F(UpdatePackage, SignedPackageIsDownloadedAndVerified) {
    HttpTestServer server([&](const HttpRequest& request) -> HttpAnswer {
        if (request.path == "/latest") return {"HTTP/1.1 302 Found\r\nLocation: /files/setup.exe", ""};
        return {"HTTP/1.1 200 OK", package_};
    });
    PackageJob job = job_for(server.url("/latest"));
    // Space and line break are added after signing. The job must still pass, so the digest has to
    // be trimmed before the signed text is rebuilt from it.
    job.sha256 = " " + test::sha256_hex(package_) + "\n";
    EXPECT_EQ(job.progress->load(), 0u);
    auto prepared = prepare_update_package(job, trust());
    ASSERT_TRUE(prepared) << prepared.error().full();
    EXPECT_EQ(prepared->version, "1.2.0");
    ASSERT_TRUE(prepared->installer);
    // The server calls the file setup.exe, but the local name is fixed and does not come from the
    // address.
    EXPECT_EQ(prepared->installer->filename(), "Quillery-setup.exe");
    EXPECT_EQ(read_file(*prepared->installer), package_);
    // The counter is reached through the job the test still holds, so a caller can follow the
    // download from outside. It ends at 300000, the size of the package.
    EXPECT_EQ(job.progress->load(), package_.size());
    const auto folders = work_folders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(prepared->installer->parent_path(), folders[0]);
    // The installer is the single entry, so no partial or temporary file stays beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders[0]), fs::directory_iterator()), 1);
    struct stat info {};
    ::stat(folders[0].c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Hashed again before use: a changed file is refused.
    EXPECT_TRUE(check_package_digest(*prepared->installer, prepared->sha256));
    // One byte is appended after the successful check, standing for a file that changes between
    // download and use.
    std::ofstream(*prepared->installer, std::ios::binary | std::ios::app) << "x";
    auto changed = check_package_digest(*prepared->installer, prepared->sha256);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().full(), "impronta del pacchetto non corrispondente");
}

TEST_F(UpdatePackage, UpperCaseDigestIsSignedInLowerCase) {
    HttpTestServer server([&](const HttpRequest&) -> HttpAnswer { return {"HTTP/1.1 200 OK", package_}; });
    PackageJob job = job_for(server.url("/p"));
    // Changed after signing, so the signature still covers the lower-case digest. The job passes
    // only if the digest is lowered before the signed text is built and the comparison with the
    // downloaded bytes does not depend on case.
    for (char& c : job.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto prepared = prepare_update_package(job, trust());
    ASSERT_TRUE(prepared) << prepared.error().full();
}

TEST_F(UpdatePackage, BodiesThatDoNotMatchLeaveNothing) {
    std::string flipped = package_;
    // Byte 1234 is 104 (1234 * 7 % 251) and becomes 72. The length stays the same, so the size
    // checks pass and the digest has to reveal the change.
    flipped[1234] = static_cast<char>(flipped[1234] ^ 0x20);
    struct Case {
        HttpAnswer answer;
        std::string error;
    };
    // The descriptions are valid and signed here, so these failures come from the download. The
    // first body has 300001 bytes and the second 299999, against the 300000 that were signed.
    const std::vector<Case> cases = {
        {{"HTTP/1.1 200 OK", package_ + "x"}, "pacchetto più grande del previsto"},
        {{"HTTP/1.1 200 OK", package_.substr(1)}, "download incompleto"},
        {{"HTTP/1.1 200 OK", flipped}, "impronta del pacchetto non corrispondente"},
        {{"HTTP/1.1 404 Not Found", ""}, "HTTP 404"},
        {{"HTTP/1.1 302 Found\r\nLocation: http://example.org/p", ""}, "reindirizzamento aggiornamento non sicuro"},
    };
    for (const auto& c : cases) {
        HttpTestServer server([&](const HttpRequest&) { return c.answer; });
        auto prepared = prepare_update_package(job_for(server.url("/p")), trust());
        ASSERT_FALSE(prepared) << c.error;
        EXPECT_EQ(prepared.error().full(), c.error);
        // A failed download must take its work folder with it, whichever step failed.
        EXPECT_TRUE(work_folders().empty()) << c.error;
    }
}

TEST_F(UpdatePackage, DescriptionIsCheckedBeforeAnyRequest) {
    HttpTestServer server([&](const HttpRequest&) -> HttpAnswer { return {"HTTP/1.1 200 OK", package_}; });
    const std::string url = server.url("/p");
    // Signs even unusable values with the right key, so that a refusal comes from the size or
    // digest check and not from the signature.
    const auto signed_job = [&](std::uint64_t size, std::string sha256, std::string version = "1.2.0") {
        PackageJob job{url, sha256, "", size, version, new_download_progress()};
        job.signature = key_.sign_base64(update_signed_text(version, size, ascii_lower(sha256)));
        return job;
    };
    const std::string digest = test::sha256_hex(package_);
    struct Case {
        PackageJob job;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back({signed_job(0, digest), "dimensione del pacchetto non valida"});
    cases.push_back({signed_job(kMaxPackageSize + 1, digest), "dimensione del pacchetto non valida"});
    // The digest must be 64 hexadecimal digits. The three cases have 63 characters, 65 characters,
    // and 64 with a "g" among them.
    cases.push_back({signed_job(package_.size(), digest.substr(1)), "impronta del pacchetto non valida"});
    cases.push_back({signed_job(package_.size(), digest + "a"), "impronta del pacchetto non valida"});
    cases.push_back({signed_job(package_.size(), "g" + digest.substr(1)), "impronta del pacchetto non valida"});
    // The version is signed byte for byte.
    PackageJob spaced = job_for(url);
    spaced.version += " ";
    cases.push_back({spaced, "firma del pacchetto non valida"});
    PackageJob unpadded = job_for(url);
    // 64 signature bytes make 88 base64 characters ending in "==". Cutting at the first "=" leaves
    // 86 characters that a lenient decoder would still read.
    unpadded.signature.erase(unpadded.signature.find('='));
    cases.push_back({unpadded, "firma del pacchetto non valida"});
    PackageJob broken_line = job_for(url);
    broken_line.signature.insert(40, "\n");
    cases.push_back({broken_line, "firma del pacchetto non valida"});
    PackageJob short_signature = job_for(url);
    // 63 bytes encode to 84 characters without padding. The base64 is therefore well formed, and
    // the length of the decoded signature is what must be refused; the next case does the same
    // with 65 bytes.
    short_signature.signature = test::to_base64(key_.sign("x").substr(0, 63));
    cases.push_back({short_signature, "firma del pacchetto non valida"});
    PackageJob long_signature = job_for(url);
    long_signature.signature = test::to_base64(key_.sign("x") + "y");
    cases.push_back({long_signature, "firma del pacchetto non valida"});
    PackageJob other_platform = job_for(url);
    // The right key signs the right version, size and digest, but the second line says macos. A
    // signature made for one platform must not be accepted for another.
    other_platform.signature =
        key_.sign_base64("quillery-update:v1\nmacos\n1.2.0\n" + std::to_string(package_.size()) + "\n" + digest + "\n");
    cases.push_back({other_platform, "firma del pacchetto non valida"});
    for (const auto& c : cases) {
        auto prepared = prepare_update_package(c.job, trust());
        ASSERT_FALSE(prepared) << c.error;
        EXPECT_EQ(prepared.error().full(), c.error) << c.job.sha256 << " / " << c.job.signature;
    }
    // Another key, including the localhost feed case: never relaxed.
    const test::ReleaseKey other;
    // The job is signed with the fixture's key while the trust names another one, so a correct
    // signature by the wrong key is refused.
    auto foreign = prepare_update_package(job_for(url), {other.public_base64(), temp_});
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().full(), "firma del pacchetto non valida");
    // This build has no key of its own: nothing verifies.
    EXPECT_FALSE(prepare_update_package(job_for(url), {"", temp_}));
    // Checked once after all the cases: none of the refused descriptions led to a download or
    // created a folder.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(work_folders().empty());
}

TEST_F(UpdatePackage, LargestSizeIsAcceptedAndUnsafeAddressesRefused) {
    // The size is exactly the largest one allowed, the digest is 64 valid digits and the signature
    // is good. That leaves the plain http address on another host as the one thing to refuse.
    PackageJob job{"http://example.org/p.exe", std::string(64, 'a'), "", kMaxPackageSize, "2.0.0",
                   new_download_progress()};
    job.signature = key_.sign_base64(update_signed_text(job.version, job.size, job.sha256));
    auto prepared = prepare_update_package(job, trust());
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().full(), "indirizzo del pacchetto non sicuro");
    EXPECT_TRUE(work_folders().empty());
}

TEST_F(UpdatePackage, JobThreadSendsOneOutcome) {
    PackageJob job = job_for("http://127.0.0.1:1/p");
    // The caller supplies the way to start the work, here a detached thread. The thread is never
    // joined, so receive() below is how the test waits for it.
    auto outcome = start_package_job(job, built_in_package_trust(),
                                     [](std::function<void()> body) { std::thread(std::move(body)).detach(); });
    auto received = outcome.receive();
    ASSERT_TRUE(received);
    // The built-in key of this build is empty, so the job fails before any request.
    ASSERT_FALSE(*received);
    // After the one outcome has been taken, a second receive gives nothing instead of another
    // result.
    EXPECT_FALSE(outcome.receive());
}

}  // namespace
}  // namespace quillery
