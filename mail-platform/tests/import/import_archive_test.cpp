/*
 * Tests import_archive on real SQLite files made in a temporary folder for each test. They check
 * that the copy holds the same content as the archive, that failures leave the source unchanged
 * and no temporary file behind, and that a destination is not overwritten. The hooks in
 * ImportOptions steer the timing: one creates a rival destination just before publishing, one
 * starts a process that locks the archive in mid-copy, and one advances a fake clock.
 */
#include "import/import_archive.h"

#include "archive_fixture.h"
#include "store/mail_archive.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quillery {
namespace {

using testing::Db;
using testing::mode_of;
using testing::read_all;
using testing::TempDir;
using testing::temporary_files_in;
namespace fs = std::filesystem;

// The schema and every row of every ordinary table, as text.
std::string database_contents(const fs::path& path) {
    Db db(path);
    std::string text = db.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    // Virtual tables are left out of the row dump, but their CREATE statements are part of the
    // schema text above. The fixed order of names and rowids makes two dumps comparable as plain
    // strings.
    std::stringstream tables(db.rows(
        "SELECT name FROM sqlite_master WHERE type='table' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name"));
    for (std::string table; std::getline(tables, table);)
        text += table + ":\n" + db.rows("SELECT * FROM \"" + table + "\" ORDER BY rowid");
    return text;
}

// An archive of the other edition with the first five migrations, whose last
// rows still sit in the WAL while `writer` stays open.
struct OldArchive {
    explicit OldArchive(const fs::path& file) : path(file), writer(file) {
        // Keeps commits from moving WAL content into the main file. It is a setting of this
        // connection, so it already holds when the migrations below turn WAL mode on.
        writer.exec("PRAGMA wal_autocheckpoint = 0");
        testing::apply_first_migrations(writer, 5);
        // The tests below rely on these numbers: 2 accounts and 40 messages.
        testing::add_mail(writer, 2, 40);
    }
    fs::path path;
    Db writer;
};

TEST(ImportArchive, CopiesAnOldArchiveWithItsWalIntoOneVerifiedPrivateFile) {
    TempDir dir;
    OldArchive archive(dir.path() / "old.sqlite");
    // Makes sure the WAL really holds data; otherwise the test could pass without showing that the
    // import reads it.
    ASSERT_GT(fs::file_size(dir.path() / "old.sqlite-wal"), 0u);
    const std::string source_before = read_all(archive.path);
    // The folder "out" does not exist yet, so the import has to create it, and its mode is checked
    // below.
    const fs::path destination = dir.path() / "out" / "copy.sqlite";

    auto counts = import_archive(archive.path, destination);
    ASSERT_TRUE(counts) << counts.error().full();
    EXPECT_EQ(counts->accounts, 2);
    EXPECT_EQ(counts->messages, 40);

    // Compares the bytes of the main file only, not those of the WAL beside it.
    EXPECT_EQ(read_all(archive.path), source_before);
    EXPECT_EQ(mode_of(destination), 0600u);
    EXPECT_EQ(mode_of(destination.parent_path()), 0700u);
    EXPECT_EQ(temporary_files_in(destination.parent_path()), 0);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(destination.string() + suffix)) << suffix;
    // Bytes 18 and 19 of a SQLite header are the write and read format versions: 1 stands for a
    // rollback journal, 2 for WAL. The archive is in WAL mode, so the import must have switched
    // the copy.
    const std::string header = read_all(destination).substr(18, 2);
    EXPECT_EQ(header, std::string("\x01\x01", 2)) << "rollback-journal mode";

    // The archive is read through its WAL here, so rows that are not yet in its main file must be
    // in the copy too.
    EXPECT_EQ(database_contents(destination), database_contents(archive.path));
}

TEST(ImportArchive, TheDesktopStoreOpensTheCopyAndAppliesTheMissingMigrations) {
    TempDir dir;
    OldArchive archive(dir.path() / "old.sqlite");
    const fs::path destination = dir.path() / "copy.sqlite";
    ASSERT_TRUE(import_archive(archive.path, destination));
    {
        // The inner scope closes the store before the file is opened again for counting.
        auto store = open_store(destination);
        ASSERT_TRUE(store) << store.error().full();
    }
    Db copy(destination);
    // The copy arrives with five recorded migrations; a full count shows that opening the store
    // added the rest.
    EXPECT_EQ(copy.rows("SELECT count(*) FROM grdb_migrations"), std::to_string(migrations().size()) + "\n");
    EXPECT_EQ(copy.rows("SELECT count(*) FROM message"), "40\n");
}

TEST(ImportArchive, FailuresLeaveNoTemporaryFileAndTheSourceUnchanged) {
    TempDir dir;
    const fs::path folder = dir.path();
    const fs::path current = folder / "current.sqlite";
    {
        Db db(current);
        testing::apply_first_migrations(db, migrations().size());
        testing::add_mail(db, 1, 3);
    }
    const fs::path not_db = folder / "notes.sqlite";
    // Two pages' worth of text without the SQLite header, so the file exists but cannot be read as
    // a database.
    std::ofstream(not_db) << std::string(8192, 'x');
    const fs::path no_setting = folder / "nosetting.sqlite";
    {
        Db db(no_setting);
        testing::create_minimal_schema(db, {"account", "folder", "message"});
    }
    const fs::path no_folder = folder / "nofolder.sqlite";
    {
        Db db(no_folder);
        testing::create_minimal_schema(db, {"account", "message"});
    }
    const fs::path corrupt = folder / "corrupt.sqlite";
    {
        Db db(corrupt);
        // The page size only takes effect before the first table is created, and the offset
        // computed below depends on 4096.
        db.exec("PRAGMA page_size = 4096");
        testing::create_minimal_schema(db, {"account", "folder", "message", "setting"});
        // The index gives the test something to damage while the schema and the tables stay
        // readable. The file then passes the check for required tables and fails only at
        // verification.
        db.exec("CREATE INDEX message_v ON message(v)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                "INSERT INTO message SELECT 'm'||i, hex(randomblob(20)) FROM n");
    }
    {
        // Opened after the block above has closed its connection, so the rows and the index are
        // already in the file.
        Db db(corrupt);
        const int root = std::stoi(db.rows("SELECT rootpage FROM sqlite_master WHERE name='message_v'"));
        std::fstream file(corrupt, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so page 3 would start at byte (3 - 1) * 4096 = 8192.
        file.seekp(static_cast<std::streamoff>(root - 1) * 4096);
        file << std::string(4096, '\xff');
    }
    const fs::path existing_file = folder / "existing.sqlite";
    // Even an empty file counts as an existing destination; its content is checked again after the
    // loop.
    std::ofstream(existing_file) << "";
    const fs::path existing_folder = folder / "existing-folder";
    fs::create_directory(existing_folder);

    // The message is compared as a prefix, because the verification error goes on with SQLite's
    // own details.
    struct Case {
        fs::path source, destination;
        std::string message;
    };
    const fs::path fresh = folder / "fresh.sqlite";
    const Case cases[] = {
        {current, existing_file, "La destinazione esiste già: scegli un nuovo archivio."},
        {current, existing_folder, "La destinazione esiste già: scegli un nuovo archivio."},
        {folder / "missing.sqlite", fresh, "L'archivio sorgente non esiste."},
        {existing_folder, fresh, "L'archivio sorgente non esiste."},
        {not_db, fresh, "file is not a database"},
        {no_setting, fresh, "L'archivio non è un database Quillery: manca la tabella setting."},
        {no_folder, fresh, "L'archivio non è un database Quillery: manca la tabella folder."},
        {corrupt, fresh, "La copia non supera la verifica SQLite: "},
    };
    for (const Case& c : cases) {
        // A missing file or a folder has no bytes to compare, so it is skipped here and below.
        const std::string before = fs::is_regular_file(c.source) ? read_all(c.source) : "";
        auto result = import_archive(c.source, c.destination);
        ASSERT_FALSE(result) << c.source;
        EXPECT_TRUE(result.error().full().starts_with(c.message)) << result.error().full();
        EXPECT_EQ(temporary_files_in(folder), 0) << c.source;
        // Several cases share this path; a file left by one would make the next fail for the wrong
        // reason.
        EXPECT_FALSE(fs::exists(fresh)) << c.source;
        if (fs::is_regular_file(c.source)) {
            EXPECT_EQ(read_all(c.source), before) << c.source;
        }
    }
    EXPECT_EQ(read_all(existing_file), "");
}

TEST(ImportArchive, DestinationThatAppearsDuringTheCopyIsNeverReplaced) {
    TempDir dir;
    OldArchive archive(dir.path() / "old.sqlite");
    const fs::path destination = dir.path() / "copy.sqlite";
    ImportOptions options;
    // Runs after verification, so the file appears too late for a check made at the start; only
    // the publishing step itself can notice it.
    options.before_publish = [&] { std::ofstream(destination) << "someone else's"; };
    auto result = import_archive(archive.path, destination, options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Impossibile pubblicare la copia; la destinazione potrebbe esistere già");
    EXPECT_NE(result.error().cause(), nullptr);
    EXPECT_EQ(read_all(destination), "someone else's");
    EXPECT_EQ(temporary_files_in(dir.path()), 0);
}

TEST(ImportArchive, DestinationWithoutFolderIsMadeInTheCurrentFolder) {
    TempDir dir;
    OldArchive archive(dir.path() / "old.sqlite");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    // The parent path of a bare file name is empty, and the import has to take that as the current
    // folder.
    auto result = import_archive("old.sqlite", "copy.sqlite");
    // Restored before the assertions, since a failed ASSERT returns at once and would leave later
    // tests in this folder.
    fs::current_path(previous);
    ASSERT_TRUE(result) << result.error().full();
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "copy.sqlite"));
}

// A second process takes an exclusive lock on the archive once the copy has
// begun and keeps it until told to let go.
class LockingProcess {
public:
    // One pipe carries the child's report that it holds the lock, the other the parent's signal to
    // let go.
    explicit LockingProcess(const fs::path& path) : path_(path) {
        EXPECT_EQ(::pipe(locked_), 0);
        EXPECT_EQ(::pipe(release_), 0);
    }
    void lock_now() {
        // The hook fires after every copied step, but only the first call forks.
        if (pid_ != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            // Opened after the fork because a SQLite connection must not be carried from one
            // process into another.
            sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            // With no busy timeout set, a lock that cannot be had fails immediately and is
            // reported as 'E'.
            const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            const char state = rc == SQLITE_OK ? 'L' : 'E';
            (void)!::write(locked_[1], &state, 1);
            // The child blocks in the read below, holding its lock, until the parent writes a
            // byte.
            char ignored = 0;
            (void)!::read(release_[0], &ignored, 1);
            ::_exit(0);
        }
        char state = 0;
        // Waiting for the report ensures that the copy resumes only once the lock is held.
        ASSERT_EQ(::read(locked_[0], &state, 1), 1);
        ASSERT_EQ(state, 'L');
    }
    ~LockingProcess() {
        // Skips the release when no child exists: pid_ is 0 if lock_now was not called and -1 if
        // the fork failed.
        if (pid_ > 0) {
            (void)!::write(release_[1], "x", 1);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {locked_[0], locked_[1], release_[0], release_[1]}) ::close(fd);
    }

private:
    fs::path path_;
    int locked_[2]{-1, -1};
    int release_[2]{-1, -1};
    pid_t pid_ = 0;
};

TEST(ImportArchive, ArchiveLockedWithoutProgressFailsAsBusy) {
    TempDir dir;
    const fs::path source = dir.path() / "busy.sqlite";
    {
        Db db(source);
        testing::apply_first_migrations(db, migrations().size());
        // The fixture turns WAL on, and there an exclusive transaction does not keep readers out.
        // With a rollback journal it does, which this test needs.
        db.exec("PRAGMA journal_mode = DELETE");
        // The bodies alone fill about 30 pages, so at one page per step much is left to copy when
        // the lock arrives after the first.
        testing::add_mail(db, 1, 200);
    }
    LockingProcess locker(source);
    ImportOptions options;
    // Short waits let several tries fit into the 150 ms limit; the defaults would hold the test up
    // for about 30 seconds.
    options.busy_timeout = std::chrono::milliseconds(20);
    options.stall_limit = std::chrono::milliseconds(150);
    options.pages_per_step = 1;
    options.after_progress = [&] { locker.lock_now(); };
    auto result = import_archive(source, dir.path() / "copy.sqlite", options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().full(),
              "Archivio occupato: riprova l'importazione quando la sincronizzazione è terminata.");
    EXPECT_EQ(temporary_files_in(dir.path()), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "copy.sqlite"));
}

TEST(ImportArchive, CopyThatKeepsProgressingOutlastsTheStallLimit) {
    TempDir dir;
    OldArchive archive(dir.path() / "old.sqlite");
    ImportOptions options;
    options.stall_limit = std::chrono::milliseconds(40);
    options.pages_per_step = 1;
    // A slow disk: every step takes 10 ms, and all of them together far longer than the limit.
    const auto started = std::chrono::steady_clock::time_point{};
    // Time moves only in the hook, 10 ms per step, so the result does not depend on the machine's
    // speed.
    auto clock = started;
    options.now = [&] { return clock; };
    options.after_progress = [&] { clock += std::chrono::milliseconds(10); };
    auto result = import_archive(archive.path, dir.path() / "copy.sqlite", options);
    ASSERT_TRUE(result) << result.error().full();
    // More than 80 ms on this clock takes at least nine steps. The copy went well past 40 ms in
    // total, while no single step came near the limit.
    EXPECT_GT(clock - started, options.stall_limit * 2);
}

}  // namespace
}  // namespace quillery
