/*
 * Drives autostart registration against real files. Each fixture test moves XDG_CONFIG_HOME into a
 * scratch folder, names a program through APPIMAGE, and checks what register_autostart or the
 * program lookup makes of it, reading back the entry's text, mode or existence. The environment
 * belongs to the whole process, so the variables have to be set before the call under test and are
 * cleared afterwards. The last test needs no folder, because it looks just at the text built for a
 * path.
 */
#include "platform/autostart.h"

#include "private_file/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using quillery::testing::mode_of;
using quillery::testing::read_all;
using quillery::testing::TempDir;

// Points the entry and the program at a scratch folder for one test.
class Autostart : public ::testing::Test {
protected:
    // Clearing APPIMAGE keeps a value inherited from the surrounding shell from deciding which
    // program is registered.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        ::unsetenv("APPIMAGE");
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("APPIMAGE");
    }
    fs::path make_program(const std::string& name) {
        const fs::path program = home_.path() / name;
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // its path is handed out. It gets no execute bit, and registration must still accept it.
        std::ofstream(program) << "#!/bin/sh\n";
        return program;
    }
    fs::path entry() const { return home_.path() / "config" / "autostart" / "quillery.desktop"; }

    TempDir home_;
};

TEST_F(Autostart, OnWritesAPrivateEntryForTheAppImageAndOffRemovesIt) {
    const fs::path program = make_program("Quillery 1.0.AppImage");
    ::setenv("APPIMAGE", program.c_str(), 1);

    ASSERT_TRUE(quillery::register_autostart(true));
    const std::string text = read_all(entry());
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    // The program name contains a space, so this matches only when the whole path sits inside one
    // pair of quotes.
    EXPECT_NE(text.find("\nExec=\"" + program.string() + "\"\n"), std::string::npos) << text;
    EXPECT_EQ(mode_of(entry()), 0600u);
    EXPECT_EQ(mode_of(entry().parent_path()), 0700u);  // created by us

    ASSERT_TRUE(quillery::register_autostart(true));  // replaced in place, no temporary left
    EXPECT_EQ(quillery::testing::temporary_files_in(entry().parent_path()), 0);

    ASSERT_TRUE(quillery::register_autostart(false));
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_TRUE(quillery::register_autostart(false)) << "a missing entry is success";
}

TEST_F(Autostart, AnExistingSharedAutostartFolderIsUsedAsItIs) {
    fs::create_directories(entry().parent_path());
    // The mode is set explicitly because the umask can narrow what create_directories grants.
    fs::permissions(entry().parent_path(), fs::perms(0755));
    ::setenv("APPIMAGE", make_program("q").c_str(), 1);
    ASSERT_TRUE(quillery::register_autostart(true));
    EXPECT_EQ(mode_of(entry()), 0600u);
}

TEST_F(Autostart, ProgramPathFallsBackToTheRunningExecutable) {
    ::setenv("APPIMAGE", "", 1);
    // An APPIMAGE that is set but empty counts as not set.
    auto program = quillery::autostart_program_path();
    ASSERT_TRUE(program) << program.error().full();
    EXPECT_EQ(*program, fs::read_symlink("/proc/self/exe"));
}

TEST_F(Autostart, RefusesAProgramPathThatIsNotAnExistingAbsoluteFile) {
    // One path is relative, one does not exist, and /tmp exists but is a folder.
    for (const char* bad : {"relative/Quillery.AppImage", "/no/such/Quillery.AppImage", "/tmp"}) {
        ::setenv("APPIMAGE", bad, 1);
        EXPECT_FALSE(quillery::register_autostart(true)) << bad;
    }
    EXPECT_FALSE(fs::exists(entry()));
}

TEST(AutostartEntry, ExecIsQuotedAndEscapedByTheDesktopEntryRules) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/q/quillery", R"(Exec="/opt/q/quillery")"},
        {"/home/a b/Quillery.AppImage", R"(Exec="/home/a b/Quillery.AppImage")"},
        {"/x/100%/q", R"(Exec="/x/100%%/q")"},
        {"/x/$HOME/`id`/q", R"(Exec="/x/\\$HOME/\\`id\\`/q")"},
        {R"(/x/"q"\r)", R"(Exec="/x/\\"q\\"\\\\r")"},
        {"/x/it's;&|<>/q", R"(Exec="/x/it's;&|<>/q")"},
    };
    // The expected text passes through two layers of escaping: quoting puts a backslash before a
    // quote, dollar, backtick or backslash, and the string value then doubles each backslash. So a
    // dollar gets two backslashes before it, and a single backslash becomes four. A percent sign
    // is doubled because a single one begins a field code.
    for (const Case& c : cases) {
        auto text = quillery::autostart_entry_text(c.path);
        ASSERT_TRUE(text) << c.path;
        EXPECT_NE(text->find(std::string("\n") + c.exec + "\n"), std::string::npos) << *text;
    }
    // A line break would end the Exec line in the middle of the path, so no text is produced at
    // all.
    EXPECT_FALSE(quillery::autostart_entry_text("/x/new\nline"));
}

}  // namespace
