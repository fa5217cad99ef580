// The mail store handle: one SQLite connection behind one mutex, shared by
// every job and thread of a program. Copies of a MailArchive share the same
// connection, which closes when the last copy goes. Each operation takes the
// lock for its own statements only and never calls another operation while
// holding it.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/error.h"
#include "store/sqlite_connection.h"

namespace quillery {

inline constexpr const char* lock_poisoned_text = "Mail archive connection lock was poisoned";

// The flags a server reports for one message of a folder.
struct ServerFlagState {
    bool seen = false;
    bool flagged = false;
    bool answered = false;
};
// IMAP UID to its flags, for the messages of one folder.
using ServerFlags = std::map<std::int64_t, ServerFlagState>;

// The message flags the user sets directly.
enum class FlagColumn { seen, flagged };

class MailArchive {
public:
    // ---- settings ----
    // Without a value the key is removed.
    Result<void> set_setting(const std::string& key, const std::optional<std::string>& value) const;
    Result<std::optional<std::string>> get_setting(const std::string& key) const;

    // ---- message synchronisation writes (each call one transaction) ----
    Result<void> apply_server_flags(const std::string& folder_id, const ServerFlags& flags) const;
    // Deletes the folder's stored messages from from_uid on that the server no longer reports.
    Result<void> remove_vanished_messages(const std::string& folder_id, const std::set<std::int64_t>& server_uids,
                                          std::int64_t from_uid) const;
    Result<void> delete_messages(const std::vector<std::string>& ids) const;
    Result<void> set_flag_on_messages(FlagColumn column, bool value, const std::vector<std::string>& ids) const;

    // Takes over a freshly opened connection: configures it and applies the
    // missing migrations. On failure the connection is closed.
    friend Result<MailArchive> migrate_store(sql::Connection connection);

    // Runs body(connection) under the lock. An exception escaping body marks
    // the handle poisoned; a poisoned handle runs nothing and fails every call.
    template <class Body>
    auto with_connection(Body&& body) const -> std::invoke_result_t<Body, sql::Connection&> {
        using R = std::invoke_result_t<Body, sql::Connection&>;
        std::lock_guard lock(shared_->mutex);
        if (shared_->poisoned) return R(fail(lock_poisoned_text));
        try {
            return body(shared_->connection);
        } catch (const std::exception& e) {
            shared_->poisoned = true;
            return R(fail(e.what()));
        } catch (...) {
            shared_->poisoned = true;
            return R(fail(lock_poisoned_text));
        }
    }

private:
    struct Shared {
        explicit Shared(sql::Connection c) : connection(std::move(c)) {}
        std::mutex mutex;
        bool poisoned = false;
        sql::Connection connection;
    };
    explicit MailArchive(sql::Connection connection)
        : shared_(std::make_shared<Shared>(std::move(connection))) {}

    std::shared_ptr<Shared> shared_;
};

Result<MailArchive> migrate_store(sql::Connection connection);

// Opens (creating when missing) the database file at path as a private file,
// then migrates it. ":memory:" opens a private in-memory database instead.
Result<MailArchive> open_store(const std::filesystem::path& path);

// A new, independent in-memory database with the full schema (demo mode).
Result<MailArchive> open_memory_store();

}  // namespace quillery
