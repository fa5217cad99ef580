/*
 * Copies a mail archive into a new file, with the source opened read-only. It checks both paths
 * and the required tables, backs the database up into a temporary file beside the destination,
 * verifies and counts that copy, and then moves it into place. The destination name is taken only
 * by that last move, so an earlier failure leaves no partial archive under it. The order matters:
 * the copy must be a single, closed and flushed file before it is published.
 */
#include "import/import_archive.h"

#include "private_file/private_file.h"
#include "private_file/temporary_file.h"
#include "store/sqlite_connection.h"

#include <sqlite3.h>

#include <array>
#include <string_view>
#include <thread>

namespace quillery {

namespace {

constexpr std::array<std::string_view, 4> kRequiredTables{"account", "folder", "message", "setting"};
constexpr auto kBusyPause = std::chrono::milliseconds(20);
constexpr const char* kArchiveBusy =
    "Archivio occupato: riprova l'importazione quando la sincronizzazione è terminata.";

bool is_regular_file_at(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// exists() follows links and answers false for a dangling one, so the link itself is tested as
// well.
bool exists_following_links(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec);
}

// Removes the journal files SQLite may have left beside the copy, unless the copy was published.
class CompanionCleanup {
public:
    explicit CompanionCleanup(std::filesystem::path path) : path_(std::move(path)) {}
    // A copy would run the cleanup a second time, with its own published flag.
    CompanionCleanup(const CompanionCleanup&) = delete;
    CompanionCleanup& operator=(const CompanionCleanup&) = delete;
    ~CompanionCleanup() {
        if (published_) return;
        std::error_code ec;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            std::filesystem::remove(path_.string() + suffix, ec);
    }
    void published() { published_ = true; }

private:
    std::filesystem::path path_;
    bool published_ = false;
};

// Online backup in steps. The stall limit counts only time without progress:
// a step that copied pages starts it again, so a large archive on a slow disk
// is never cut off while it is still being copied.
Result<void> copy_database(sql::Connection& source, sql::Connection& copy, const ImportOptions& options) {
    // When this fails, SQLite leaves the error on the destination connection, which is why it is
    // read from the copy.
    sqlite3_backup* backup = sqlite3_backup_init(copy.raw(), "main", source.raw(), "main");
    if (backup == nullptr) return fail(copy.last_error());
    auto deadline = options.now() + options.stall_limit;
    for (;;) {
        const int rc = sqlite3_backup_step(backup, options.pages_per_step);
        if (rc == SQLITE_DONE) break;
        // The low byte holds the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives
        // 5, SQLITE_BUSY.
        const int primary = rc & 0xff;
        if (rc == SQLITE_OK) {
            deadline = options.now() + options.stall_limit;
            if (options.after_progress) options.after_progress();
            continue;
        }
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            // The limit is tested only after a step has returned, so the real wait can run
            // somewhat past it.
            if (options.now() >= deadline) {
                // The backup object must be finished on each way out, or it would leak and keep
                // the copy in use.
                sqlite3_backup_finish(backup);
                return fail(kArchiveBusy);
            }
            std::this_thread::sleep_for(kBusyPause);
            continue;
        }
        sqlite3_backup_finish(backup);
        return fail(copy.last_error());
    }
    if (sqlite3_backup_finish(backup) != SQLITE_OK) return fail(copy.last_error());
    return {};
}

Result<ImportCounts> verify_and_count(sql::Connection& copy) {
    // quick_check answers "ok" for a sound database. It skips the comparison of indexes with their
    // tables that integrity_check makes, which saves time on large archives.
    auto check = sql::query_text(copy, "PRAGMA quick_check", {});
    if (!check) return fail(check.error());
    if (*check != "ok") return fail("La copia non supera la verifica SQLite: " + *check);
    // Counting in the copy rather than in the source reports what really arrived.
    auto accounts = sql::query_count(copy, "SELECT COUNT(*) FROM account", {});
    if (!accounts) return fail(accounts.error());
    auto messages = sql::query_count(copy, "SELECT COUNT(*) FROM message", {});
    if (!messages) return fail(messages.error());
    return ImportCounts{*accounts, *messages};
}

}  // namespace

Result<ImportCounts> import_archive(const std::filesystem::path& source, const std::filesystem::path& destination,
                                    const ImportOptions& options) {
    // This early test gives a clear message before any work is done. A file that appears later is
    // caught by the move at the end, which never replaces one.
    if (exists_following_links(destination)) return fail("La destinazione esiste già: scegli un nuovo archivio.");
    if (!is_regular_file_at(source)) return fail("L'archivio sorgente non esiste.");
    if (auto folder = ensure_private_parent(destination); !folder) return fail(folder.error());

    auto archive = sql::Connection::open_file(source, SQLITE_OPEN_READONLY);
    if (!archive)
        return fail(std::move(archive.error()).context("Impossibile aprire l'archivio sorgente in sola lettura"));
    if (auto timeout = archive->set_busy_timeout(static_cast<int>(options.busy_timeout.count())); !timeout) {
        return fail(timeout.error());
    }
    for (std::string_view table : kRequiredTables) {
        auto exists = sql::query_exists(*archive, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?)",
                                        {sql::text(table)});
        if (!exists) return fail(exists.error());
        if (!*exists)
            return fail("L'archivio non è un database Quillery: manca la tabella " + std::string(table) + ".");
    }

    // Being in the destination's folder keeps the temporary file on the same file system, so
    // publishing needs no second copy of the data.
    auto temporary = TemporaryFile::create_in(parent_folder_of(destination));
    if (!temporary) return fail(temporary.error());
    // Declared before the connection to the copy, so on an early return that connection is closed
    // first and its journal files are removed afterwards.
    CompanionCleanup cleanup(temporary->path());
    // Done while the file is still empty, before any mail is written to it.
    if (auto protect = protect_private_file(temporary->path()); !protect) return fail(protect.error());

    // Opened by plain file name: no URI parameters can redirect it to another file.
    auto copy = sql::Connection::open_file(temporary->path(),
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!copy) return fail(copy.error());
    if (auto copied = copy_database(*archive, *copy, options); !copied) return fail(copied.error());
    auto counts = verify_and_count(*copy);
    if (!counts) return counts;
    // The backup also brings over the journal mode kept in the database header. The checkpoint
    // moves what is in the write-ahead log into the main file, and the DELETE mode drops that log,
    // so moving one file moves everything.
    if (auto single = copy->execute_batch("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;"); !single)
        return fail(single.error());
    // Closing comes before flushing so that SQLite writes nothing afterwards, and flushing comes
    // before the move so that the final name never stands for data not yet on disk.
    if (auto closed = copy->close(); !closed) return fail(closed.error());
    if (auto flushed = temporary->flush_to_disk(); !flushed) return fail(flushed.error());

    // Runs between the first destination test and the move, where a caller can make the
    // destination appear.
    if (options.before_publish) options.before_publish();
    auto moved = temporary->move_no_replace(destination);
    constexpr const char* kPublishFailed = "Impossibile pubblicare la copia; la destinazione potrebbe esistere già";
    if (!moved) return fail(std::move(moved.error()).context(kPublishFailed));
    // False means the name was already taken. It is given a cause of its own, so both failures
    // read alike.
    if (!*moved) return fail(Error(kPublishFailed, Error("File exists (os error 17)")));
    // Reached only after a successful move; from here the guard leaves the companion names alone.
    cleanup.published();
    temporary->close();
    return counts;
}

}  // namespace quillery
