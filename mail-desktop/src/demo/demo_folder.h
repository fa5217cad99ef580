// The data folder of demo mode: a fresh private folder in the system's
// temporary folder, under a name nobody can guess and plant beforehand. The
// program holds it while it runs and removes it when it ends; the folders of
// runs that ended without removing theirs (a crash, a kill) go at the next
// demo start.
#pragma once

#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillery {

// A demo folder this process holds: no other program removes it while the
// hold lives, and the hold removes it when it ends.
class DemoFolderHold {
public:
    DemoFolderHold(std::filesystem::path path, std::intptr_t lock) : path_(std::move(path)), lock_(lock) {}
    DemoFolderHold(DemoFolderHold&& other) noexcept : path_(std::move(other.path_)), lock_(other.lock_) {
        other.lock_ = kNoLock;
    }
    DemoFolderHold& operator=(DemoFolderHold&&) = delete;
    ~DemoFolderHold();

    const std::filesystem::path& path() const { return path_; }

    static constexpr std::intptr_t kNoLock = -1;

private:
    std::filesystem::path path_;
    std::intptr_t lock_;  // the open hold file inside the folder
};

// Creates "<parent>/quillery-demo-<random>" (mode 0700) and holds it.
Result<DemoFolderHold> hold_new_demo_folder(const std::filesystem::path& parent);

// Removes the demo folders in `parent` that no running program holds, only
// real folders of this user: never a link, a file or another user's folder.
// A folder without a hold file (made by an earlier version, which held
// nothing) goes once it is a day old. Returns how many went.
std::size_t remove_abandoned_demo_folders(const std::filesystem::path& parent);

// The program's: clears the abandoned demo folders out of the temporary
// folder, then holds a new one there until the program ends.
Result<std::filesystem::path> create_demo_data_folder();

// Creates exactly path as a new folder of mode 0700, owned by the user. An
// existing entry there (folder, file or link) is refused, never reused.
Result<void> create_fresh_private_folder(const std::filesystem::path& path);

namespace demo_folder_detail {

// "quillery-demo-" and 16 lower-case hexadecimal digits, as the program names them.
bool is_demo_folder_name(std::string_view name);
std::string new_demo_folder_name();

// The file inside a demo folder that its program keeps locked while it runs.
inline constexpr const char* kHoldFileName = ".quillery-hold";

// A folder without hold file, unchanged for a day: its program has surely ended.
bool is_old_unheld_folder(const std::filesystem::path& folder);

// The platform's steps: make `folder` and take its lock (as the lock value),
// remove `folder` when it is abandoned, and let a hold go.
Result<std::intptr_t> make_locked_folder(const std::filesystem::path& folder);
bool remove_if_abandoned(const std::filesystem::path& folder);
void release_folder(const std::filesystem::path& folder, std::intptr_t lock);

}  // namespace demo_folder_detail

}  // namespace quillery
