#include "store/mail_archive.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/utf8.h"
#include "private_file/private_file.h"
#include "store/migrations.h"

namespace quillery {

namespace {

// URI file names stay off: the path comes from the environment, and a
// "file:" name could open another file than the one made private.
constexpr int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

bool is_memory_path(const std::filesystem::path& path) { return path == std::filesystem::path(":memory:"); }

}  // namespace

Result<MailArchive> migrate_store(sql::Connection connection) {
    // The connection is closed with its owner on every early return.
    if (auto configured = configure_connection(connection); !configured) return fail(configured.error());
    if (auto migrated = apply_migrations(connection); !migrated) return fail(migrated.error());
    return MailArchive(std::move(connection));
}

Result<MailArchive> open_store(const std::filesystem::path& path) {
    // SQLite takes UTF-8 file names on every platform.
    const std::u8string utf8 = path.u8string();
    const std::string shown(utf8.begin(), utf8.end());
    if (is_memory_path(path)) {
        auto connection = sql::Connection::open(":memory:", open_flags);
        if (!connection) return fail(connection.error().context(fmt::format("Open {}", shown)));
        return migrate_store(std::move(*connection));
    }
    if (auto secured = create_private_file(path); !secured) {
        return fail(secured.error().context(fmt::format("Secure {}", shown)));
    }
    if (shown.find('\0') != std::string::npos || !is_valid_utf8(shown)) {
        return fail(Error("Invalid database path").context(fmt::format("Open {}", shown)));
    }
    auto connection = sql::Connection::open(shown, open_flags);
    if (!connection) return fail(connection.error().context(fmt::format("Open {}", shown)));
    if (auto timeout = connection->set_busy_timeout(5000); !timeout) {
        return fail(timeout.error().context(fmt::format("Open {}", shown)));
    }
    return migrate_store(std::move(*connection));
}

Result<void> MailArchive::close() const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return {};
    if (auto closed = shared_->connection.close(); !closed) return closed;
    shared_->closed = true;
    return {};
}

Result<MailArchive> open_memory_store() {
    auto connection = sql::Connection::open(":memory:", open_flags);
    if (!connection) return fail(connection.error());
    return migrate_store(std::move(*connection));
}

}  // namespace quillery
