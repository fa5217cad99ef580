/*
 * Checks which links and files reach the desktop's opener, and in what form. Link classification
 * is tested as a plain table, while the fixture puts a script named xdg-open first on PATH and
 * reads back through a named pipe what the script was given. Opening a pipe waits for the other
 * end, so reading it also waits for the started process. A test therefore calls the opener first
 * and then received_arguments; refusals are judged by the returned value alone.
 */
#include "platform/desktop_opener.h"

#include "private_file/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

namespace {

namespace fs = std::filesystem;
using quillery::LinkTarget;
using quillery::testing::TempDir;

TEST(LinkTarget, OnlyWebAndMailLinksPass) {
    struct Case {
        const char* url;
        LinkTarget target;
    } cases[] = {
        {"https://example.org/a?b=c", LinkTarget::Browser},
        {"HTTP://Example.org", LinkTarget::Browser},
        {"  https://example.org  ", LinkTarget::Browser},
        {"mailto:anna@example.org?subject=Ciao", LinkTarget::Composer},
        {"MAILTO:anna@example.org", LinkTarget::Composer},
        {"http:///no-host", LinkTarget::Ignored},
        {"file:///etc/passwd", LinkTarget::Ignored},
        {"javascript:alert(1)", LinkTarget::Ignored},
        {"smb://server/share", LinkTarget::Ignored},
        {"ms-msdt:/id", LinkTarget::Ignored},
        {"/usr/bin/xterm", LinkTarget::Ignored},
        {"example.org", LinkTarget::Ignored},
        {"", LinkTarget::Ignored},
    };
    for (const Case& c : cases) EXPECT_EQ(quillery::link_target(c.url), c.target) << c.url;
}

// A stand-in for the desktop's opener, first on PATH, that writes the
// arguments it got, one per line, into a named pipe the test reads.
class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override {
        pipe_ = folder_.path() / "arguments";
        // The pipe has to exist before the script runs, otherwise the script's redirection would
        // create a regular file in its place.
        ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
        const fs::path opener = folder_.path() / "xdg-open";
        // The quoted "$@" keeps each argument whole, so a link or path split at its spaces would
        // show up as several lines.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << pipe_.string()
                              << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        old_path_ = std::getenv("PATH");
        ::setenv("PATH", (folder_.path().string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

    // What the opener received; empty when it was not run within the timeout.
    std::string received_arguments() {
        // Opening the pipe for reading has no timeout of its own, so it happens on another thread
        // and the wait is bounded here.
        auto reading = std::async(std::launch::async, [this] {
            std::ifstream in(pipe_);  // blocks until the opener opens the pipe
            return std::string(std::istreambuf_iterator<char>(in), {});
        });
        // A future from std::async joins its thread when destroyed, so returning with the reader
        // still blocked would hang. Opening the write end without blocking succeeds only if a
        // reader is waiting, and closing it again gives that reader an end of file.
        if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Unblock the reader so the test can end.
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            return {};
        }
        return reading.get();
    }

    TempDir folder_;
    fs::path pipe_;
    std::string old_path_;
};

TEST_F(DesktopOpener, PassesAWebLinkAsOneArgument) {
    ASSERT_TRUE(quillery::open_web_link("https://example.org/a b?q=$(id)&x='y'"));
    // Only the space is encoded. The $(id), ampersand and quotes arrive literally, which they
    // would not if a shell had interpreted the link on the way.
    EXPECT_EQ(received_arguments(), "https://example.org/a%20b?q=$(id)&x='y'\n");
}

TEST_F(DesktopOpener, PassesAFileAsOneArgument) {
    // The name holds spaces, a command substitution and a semicolon, so it arrives as one
    // unchanged line only if no shell parses it.
    const fs::path file = folder_.path() / "Fattura $(id); rm -rf.pdf";
    std::ofstream(file) << "%PDF";
    ASSERT_TRUE(quillery::open_file_with_default_app(file));
    EXPECT_EQ(received_arguments(), file.string() + "\n");
}

TEST_F(DesktopOpener, PassesAPhoneLinkFromMailUnchangedAndRefusesOtherSchemes) {
    ASSERT_TRUE(quillery::open_link_from_mail("tel:+390612345678"));
    EXPECT_EQ(received_arguments(), "tel:+390612345678\n");
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "smb://server/share", "http:///no-host", ""})
        EXPECT_FALSE(quillery::open_link_from_mail(link)) << link;
}

TEST_F(DesktopOpener, RefusesOtherLinksAndMissingFiles) {
    EXPECT_FALSE(quillery::open_web_link("file:///etc/passwd"));
    EXPECT_FALSE(quillery::open_web_link("mailto:anna@example.org"));
    EXPECT_FALSE(quillery::open_file_with_default_app(folder_.path() / "missing.pdf"));
    EXPECT_FALSE(quillery::open_file_with_default_app("relative.pdf"));
}

}  // namespace
