/*
 * Checks how attachment names become file names and how preview copies are written and old ones
 * removed. The strictest cleaning is the one used for previews; the suggested name changes little
 * beyond separators and NUL, and the staged name lies between the two. The preview tests use real
 * folders, permissions and modification times inside a temporary directory. Removal of old folders
 * happens as part of opening a new preview, so a test prepares the folder first and then opens a
 * file to set it off.
 */
#include "attachments/attachment_file_name.h"
#include "attachments/attachment_preview.h"

#include "private_file/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quillery::testing::mode_of;
using quillery::testing::read_all;
using quillery::testing::TempDir;

// The order of a directory listing is unspecified, so compare the result directly only when one
// entry is expected.
std::vector<fs::path> entries_of(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path());
    return out;
}

// Call it after filling a folder, because adding an entry sets the folder's time to now again.
void age_by(const fs::path& path, std::chrono::hours hours) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - hours);
}

TEST(AttachmentFileName, SafeNames) {
    // Replacing comes before trimming: "../../etc/passwd" first becomes ".._.._etc_passwd" and
    // then loses its leading dots. If nothing is left, the name is "allegato". A long name keeps a
    // short extension after 100 characters of stem; with an extension as long as ".abcdefghijk"
    // the whole is cut at 120, and exactly 120 stays as it is.
    struct Case {
        std::string name, safe;
    } cases[] = {
        {"a<b>c:d.pdf", "a_b_c_d.pdf"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {" . .", "allegato"},
        {"", "allegato"},
        {"\tfoto.jpg", "_foto.jpg"},
        {"  foto.jpg. ", "foto.jpg"},
        {std::string(130, 'x') + ".pdf", std::string(100, 'x') + ".pdf"},
        {std::string(130, 'x') + ".abcdefghijk", std::string(120, 'x')},
        {std::string(120, 'y'), std::string(120, 'y')},
    };
    for (const Case& c : cases) EXPECT_EQ(quillery::safe_file_name(c.name), c.safe) << c.name;

    std::string stem;
    // Two bytes per letter, so a limit counted in bytes would cut after 50 letters instead of 100.
    for (int i = 0; i < 130; ++i) stem += "è";
    EXPECT_EQ(quillery::safe_file_name(stem + ".pdf"), stem.substr(0, 200) + ".pdf");  // 100 characters, 2 bytes each
}

TEST(AttachmentFileName, SuggestedAndStagedNames) {
    // A suggestion may stay empty or consist of dots, since the user still edits it; the staged
    // name may not, and drops leading dots. It is also cut at 120 characters without saving the
    // extension. The NUL case passes its length, 3 + 1 + 8 = 12, because a plain literal would end
    // at the NUL.
    struct Case {
        std::string name, suggested, staged;
    } cases[] = {
        {"a/b\\c:d*e?.txt", "a_b_c_d*e?.txt", "a_b_c_d*e?.txt"},
        {std::string("nul\0byte.pdf", 12), "nul_byte.pdf", "nul_byte.pdf"},
        {"../../etc/passwd", ".._.._etc_passwd", "_.._etc_passwd"},
        {"..nascosto.txt", "..nascosto.txt", "nascosto.txt"},
        {"...", "...", "allegato"},
        {"", "", "allegato"},
        {" .spazio", " .spazio", " .spazio"},
        {"\tcon\ttab ", "\tcon\ttab ", "\tcon\ttab "},
        {std::string(130, 'z') + ".pdf", std::string(130, 'z') + ".pdf", std::string(120, 'z')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quillery::suggested_file_name(c.name), c.suggested) << c.name;
        EXPECT_EQ(quillery::staged_file_name(c.name), c.staged) << c.name;
    }
    std::string wide;
    for (int i = 0; i < 130; ++i) wide += "\xe2\x82\xac";  // the euro sign, three bytes
    // 120 characters of three bytes make 360, so the cut falls between two characters.
    EXPECT_EQ(quillery::staged_file_name(wide), wide.substr(0, 360));
}

TEST(AttachmentFileName, ReservedAndOverlongNamesNeverLeaveTheFolder) {
    // Just four characters, yet too long to be kept as an extension: that limit counts bytes,
    // while the cut to 120 counts characters.
    std::string four_wide_chars = "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac";  // 12 bytes
    // The literal with the control characters is split because "b" is a hex digit and would be
    // read as part of the \x85 escape.
    struct Case {
        std::string name, safe;
    } cases[] = {
        {"..", "allegato"},
        {"/", "_"},
        {"a\x7f\xc2\x85" "b.pdf", "a__b.pdf"},  // DEL and the C1 control NEL
        {"con.txt", "con.txt"},
        {std::string(130, 'x') + "." + four_wide_chars, std::string(120, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(quillery::safe_file_name(c.name), c.safe) << c.name;
}

TEST(AttachmentFileName, OnlyDocumentTypesArePreviewable) {
    // Case and a trailing dot are ignored. The second list also holds pages, SVG pictures and
    // names without an extension.
    for (const char* name : {"Report.PDF", "foto.jpg.", "slides.pptx", "invito.ics", "nota.txt"})
        EXPECT_TRUE(quillery::is_common_attachment_type(name)) << name;
    // Nothing the desktop would run or hand to an interpreter.
    for (const char* name : {"setup.exe", "archivio.zip", "README", "word.", "launcher.desktop", "run.sh", "tool.jar",
                             "App.AppImage", "installer.run", "script.py", "page.html", "x.svg", "a.bin", "b.pl",
                             "c.rb", "d.js", "e.bash", "f.deb", "g.rpm", "h.appimage", "i.flatpakref", "j.command"})
        EXPECT_FALSE(quillery::is_common_attachment_type(name)) << name;
}

TEST(AttachmentPreview, WritesPrivateCopiesInTheirOwnFolders) {
    TempDir data;
    const fs::path previews = data.path() / "Previews";
    // The same name twice, to show that a second preview does not overwrite the first one, which
    // may still be open.
    auto first = quillery::open_attachment_file(previews, "Brief:2027.pdf", "%PDF-1.7 one");
    auto second = quillery::open_attachment_file(previews, "Brief:2027.pdf", "%PDF-1.7 two");
    // Shows the error of whichever call failed, the first one's if both did.
    ASSERT_TRUE(first && second) << (first ? second.error().full() : first.error().full());

    EXPECT_NE(first->parent_path(), second->parent_path());
    EXPECT_EQ(first->filename(), "Brief_2027.pdf");
    EXPECT_EQ(read_all(*first), "%PDF-1.7 one");
    EXPECT_EQ(read_all(*second), "%PDF-1.7 two");
    EXPECT_EQ(first->parent_path().filename().string().size(), 36u);
    EXPECT_EQ(mode_of(previews), 0700u);
    EXPECT_EQ(mode_of(first->parent_path()), 0700u);
    EXPECT_EQ(mode_of(*first), 0600u);
    // No zone marker or temporary file beside the copy.
    EXPECT_EQ(entries_of(first->parent_path()), std::vector<fs::path>{*first});
}

TEST(AttachmentPreview, RefusesUncommonTypesWithoutTouchingTheFolder) {
    TempDir data;
    const fs::path previews = data.path() / "Previews";
    fs::create_directory(previews);
    fs::create_directory(previews / "old");
    // Old enough to be removed by a successful call. That it survives shows that the type is
    // checked before the cleaning starts.
    age_by(previews / "old", std::chrono::hours(48));

    auto result = quillery::open_attachment_file(previews, "setup.exe", "MZ");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "setup.exe: anteprima non disponibile");
    EXPECT_TRUE(fs::exists(previews / "old"));
}

TEST(AttachmentPreview, RemovesOnlyRealFoldersOlderThanADay) {
    TempDir data;
    const fs::path previews = data.path() / "Previews";
    // The first call creates Previews, which the folders below need.
    ASSERT_TRUE(quillery::open_attachment_file(previews, "a.txt", "a"));
    fs::create_directory(previews / "stale");
    // A folder with content, so that removing it has to be recursive.
    std::ofstream(previews / "stale" / "inside.txt") << "x";
    // 25 and 23 hours lie on both sides of the one-day limit.
    age_by(previews / "stale", std::chrono::hours(25));
    fs::create_directory(previews / "recent");
    age_by(previews / "recent", std::chrono::hours(23));
    std::ofstream(previews / "plain-file") << "kept";
    // Far past the limit, yet kept: age counts for folders, not for files lying directly in
    // Previews.
    age_by(previews / "plain-file", std::chrono::hours(100));
    // An old link to a folder outside: neither the link's target nor its content may go.
    const fs::path outside = data.path() / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "precious.txt") << "keep me";
    fs::create_directory_symlink(outside, previews / "link");
    // Ages the target, because last_write_time follows links. Seen through the link it is an old
    // folder, so a check that followed links would remove it.
    age_by(outside, std::chrono::hours(100));

    // The removal happens during this call, not in the background, so the results can be read
    // right after it.
    ASSERT_TRUE(quillery::open_attachment_file(previews, "b.txt", "b"));

    EXPECT_FALSE(fs::exists(previews / "stale"));
    EXPECT_TRUE(fs::exists(previews / "recent"));
    EXPECT_TRUE(fs::exists(previews / "plain-file"));
    EXPECT_TRUE(fs::is_symlink(previews / "link"));
    EXPECT_EQ(read_all(outside / "precious.txt"), "keep me");
}

}  // namespace
