// The outbox's files: staged names, MIME types, the guarded read with its
// limit, staging into the item's private folder, which stored paths are
// trusted, and the send-time texts.
#include "core/utf8.h"
#include "core/uuid.h"
#include "outbox/outbox_paths.h"
#include "outbox/send_time_text.h"
#include "outbox/staged_files.h"
#include "view_harness.h"

#include <fstream>
#include <sys/stat.h>

namespace quillery::test {
namespace {

// Writes exactly `size` bytes, replacing what the path held. The tests below depend on these sizes
// to land on a limit or one byte past it; the content itself doesn't matter.
void write_file(const std::filesystem::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, 'x');
}

TEST(StagedFiles, NamesAndMimeTypes) {
    // Each slash, backslash, colon or NUL becomes one underscore, and leading dots are dropped, so
    // `..nascosto` gives `nascosto`. When nothing is left, as with `...` or the empty name, the
    // fallback is `allegato`. The NUL case passes its length of 6 because a plain literal would
    // end at the NUL and test only `nul`.
    const std::vector<std::pair<std::string, std::string>> names{
        {"offerta.pdf", "offerta.pdf"},
        {"a/b:c.txt", "a_b_c.txt"},
        {"x\\y", "x_y"},
        {"...", "allegato"},
        {"..nascosto", "nascosto"},
        {"", "allegato"},
        {std::string("nul\0lo", 6), "nul_lo"},
    };
    for (const auto& [name, staged] : names) EXPECT_EQ(staged_file_name(name), staged) << name;
    // 200 characters are cut to the first 120, which falls inside the run of 150 `a`, so no `b`
    // survives.
    const std::string long_name = std::string(150, 'a') + std::string(50, 'b');
    EXPECT_EQ(staged_file_name(long_name), std::string(120, 'a'));
    // The limit counts characters, not bytes: `è` takes two bytes in UTF-8, so 130 of them are 260
    // bytes and the kept 120 are 240. A cut at 120 bytes would leave only 60 characters.
    std::string accented;
    for (int i = 0; i < 130; ++i) accented += "è";
    EXPECT_EQ(utf8_char_count(staged_file_name(accented)), 120u);

    // The type depends on the text after the last dot, in any letter case. `.pdf` counts as having
    // an extension, although `std::filesystem::path::extension()` would return nothing for it.
    // `archivio.tar.gz` is looked up as `gz`, and a missing, empty or unlisted extension gives the
    // generic binary type.
    const std::vector<std::pair<std::string, std::string>> types{
        {"report.PDF", "application/pdf"}, {".pdf", "application/pdf"}, {"archivio.tar.gz", "application/octet-stream"},
        {"LEGGIMI", "application/octet-stream"}, {"foto.", "application/octet-stream"}, {"x.JpEg", "image/jpeg"},
        {"x.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}, {"x.7z", "application/x-7z-compressed"},
        {"x.eml", "message/rfc822"}, {"x.mov", "video/quicktime"},
    };
    for (const auto& [name, type] : types) EXPECT_EQ(mime_type_for_name(name), type) << name;
}

TEST(StagedFiles, TheReadRefusesLinksFoldersAndAnythingOverTheLimit) {
    TempFolder folder;
    const auto file = folder.path() / "dieci.bin";
    write_file(file, 10);
    // The link points to a regular file of 10 bytes and is read with a limit of 100, so its
    // refusal can only come from being a link.
    std::filesystem::create_symlink(file, folder.path() / "link.bin");
    // The limit is inclusive: 10 bytes pass with a limit of 10 and fail with 9.
    EXPECT_EQ(read_file_within_limit(file, 10)->size(), 10u);
    EXPECT_EQ(read_file_within_limit(file, 9).error().full(), "Il file supera il limite consentito");
    EXPECT_EQ(read_file_within_limit(folder.path() / "link.bin", 100).error().full(), "Il percorso non è un file regolare");
    EXPECT_EQ(read_file_within_limit(folder.path(), 100).error().full(), "Il percorso non è un file regolare");
    // A missing file carries the system's own error text instead of one of the fixed Italian
    // messages, so only a part of it is matched.
    EXPECT_NE(read_file_within_limit(folder.path() / "manca", 100).error().full().find("No such file"), std::string::npos);
}

TEST(StagedFiles, StagingCopiesIntoThePrivateItemFolderWithinTheBudget) {
    TempFolder folder;
    const auto outbox = outbox_dir(folder.path());
    write_file(folder.path() / "a.pdf", 30);
    write_file(folder.path() / "b.txt", 20);
    write_file(folder.path() / "c.txt", 1);
    const std::string id = new_uuid();
    // 30 and 20 bytes fill the budget of 50 exactly, so this call also shows that reaching the
    // budget is allowed.
    const std::vector<QueuedFile> files{{(folder.path() / "a.pdf").string(), "a/b.pdf", 30},
                                        {(folder.path() / "b.txt").string(), "b.txt", 20}};
    auto staged = stage_attachments(outbox, id, files, 50);
    ASSERT_TRUE(staged) << staged.error().full();
    ASSERT_EQ(staged->size(), 2u);
    // The position in the list prefixes the stored name, so two attachments with the same name
    // can't collide in the folder. Only the path uses the cleaned name; the record keeps
    // `a/b.pdf`.
    EXPECT_EQ((*staged)[0], (QueuedFile{(outbox / id / "0-a_b.pdf").string(), "a/b.pdf", 30}));
    EXPECT_EQ((*staged)[1].path, (outbox / id / "1-b.txt").string());
    struct stat info {};
    ASSERT_EQ(::stat((outbox / id).c_str(), &info), 0);
    // The mask removes the file type bits from `st_mode` and leaves the permissions: the owner
    // alone may enter the folder, and below, read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((*staged)[0].path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::filesystem::file_size((*staged)[0].path), 30u);

    // The budget covers the whole mail, not each file: the first two use all 50 bytes, so a third
    // of one byte is refused. The error names the file that didn't fit.
    auto over = stage_attachments(outbox, new_uuid(), {files[0], files[1], {(folder.path() / "c.txt").string(), "c.txt", 1}}, 50);
    EXPECT_EQ(over.error().full(), "c.txt: Il file supera il limite consentito");
    std::filesystem::create_symlink(folder.path() / "a.pdf", folder.path() / "link.pdf");
    EXPECT_EQ(stage_attachments(outbox, new_uuid(), {{(folder.path() / "link.pdf").string(), "link.pdf", 0}}, 50).error().full(),
              "link.pdf: Il percorso non è un file regolare");
    // The id becomes a folder name, and this one would climb out of the outbox. The files are
    // those that were staged above within the same budget, so the id is the only reason left to
    // refuse.
    EXPECT_FALSE(stage_attachments(outbox, "../fuori", files, 50));
}

TEST(OutboxPaths, OnlyThisProgramsIdsAndPathsInsideTheItemFolderAreTrusted) {
    // Only the lower-case, hyphenated form of a version 4 UUID passes: the third group has to
    // begin with 4, and a fourth group beginning with `a` is accepted while `c` is not.
    const std::vector<std::pair<std::string, bool>> ids{
        {new_uuid(), true},
        {"123e4567-e89b-42d3-a456-426614174000", true},
        {"123E4567-E89B-42D3-A456-426614174000", false},
        {"123e4567-e89b-12d3-a456-426614174000", false},
        {"123e4567-e89b-42d3-c456-426614174000", false},
        {"123e4567e89b42d3a456426614174000", false},
        {"../../../../etc/passwd-aaaaaaaaaaaaaaaa", false},
        {"", false},
    };
    for (const auto& [id, ok] : ids) EXPECT_EQ(is_outbox_item_id(id), ok) << id;

    TempFolder folder;
    const auto outbox = outbox_dir(folder.path());
    const std::string id = new_uuid();
    const std::string other = new_uuid();
    std::filesystem::create_directories(outbox / id);
    std::filesystem::create_directories(outbox / other);
    std::filesystem::create_directories(folder.path() / "altrove");
    // This entry has a valid id for a name but leads outside the outbox, so checking the id alone
    // would not be enough to refuse paths below it.
    std::filesystem::create_directory_symlink(folder.path() / "altrove", outbox / "123e4567-e89b-42d3-a456-426614174000");
    struct Case {
        std::filesystem::path path;
        std::string id;
        bool trusted;
    };
    // No `0-a.pdf` is ever created, so the verdict rests on location, not on the file existing. An
    // empty id accepts the folder of whichever item holds the path; a given id accepts only its
    // own. The file has to sit directly in that folder: a subfolder, a `..` that leads to another
    // item and the item folder itself are all refused.
    const std::vector<Case> cases{
        {outbox / id / "0-a.pdf", id, true},
        {outbox / other / "0-a.pdf", "", true},
        {outbox / other / "0-a.pdf", id, false},
        {outbox / id / ".." / other / "0-a.pdf", id, false},
        {outbox / id / "sub" / "0-a.pdf", id, false},
        {folder.path() / "altrove" / "0-a.pdf", id, false},
        {"/etc/passwd", id, false},
        {outbox / "123e4567-e89b-42d3-a456-426614174000" / "0-a.pdf", "123e4567-e89b-42d3-a456-426614174000", false},
        {outbox / id, id, false},
    };
    for (const Case& c : cases) EXPECT_EQ(check_staged_path(outbox, c.id, c.path).has_value(), c.trusted) << c.path;
}

TEST(SendTimeText, TodayTomorrowAndOtherDays) {
    using namespace std::chrono;
    const UtcTime now = sys_days{2026y / March / 10} + 9h;  // a Tuesday
    struct Case {
        UtcTime at;
        std::string text;
    };
    // The wording follows calendar days, not elapsed hours: 11 March at 08:00 is only 23 hours
    // after `now` and is already `domani`. 9 March at 23:00 is just ten hours back, yet a past day
    // gets the full date.
    const std::vector<Case> cases{
        {sys_days{2026y / March / 10} + 18h, "oggi alle 18:00"},
        {sys_days{2026y / March / 11} + 8h, "domani alle 08:00"},
        {sys_days{2026y / March / 12} + 8h + 5min, "giovedì 12 marzo 2026 alle 08:05"},
        {sys_days{2026y / March / 9} + 23h, "lunedì 9 marzo 2026 alle 23:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_send_time(c.at, now), c.text);
}

}  // namespace
}  // namespace quillery::test
