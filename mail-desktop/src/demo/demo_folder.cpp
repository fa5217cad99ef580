/*
 * Makes, names and clears away the private folders that demo mode keeps its data in, leaving the
 * system calls to the functions in demo_folder_detail. A start first removes abandoned folders,
 * then makes a locked one and moves its hold into a static list behind a mutex. That list is
 * destroyed at normal program exit, and each hold in it then releases its folder.
 */
#include "demo/demo_folder.h"

#include "core/uuid.h"
#include "private_file/os_error.h"

#include <chrono>
#include <mutex>
#include <system_error>
#include <vector>

namespace quillery {

namespace demo_folder_detail {

namespace {

constexpr std::string_view kPrefix = "quillery-demo-";
constexpr std::size_t kSuffixLength = 16;

}  // namespace

// Must accept what new_demo_folder_name() makes, or abandoned folders would never be found again.
bool is_demo_folder_name(std::string_view name) {
    if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + kSuffixLength) return false;
    for (const char c : name.substr(kPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool is_old_unheld_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto changed = std::filesystem::last_write_time(folder, ec);
    return !ec && std::filesystem::file_time_type::clock::now() - changed > std::chrono::hours(24);
}

std::string new_demo_folder_name() {
    std::string hex;
    for (const char c : new_uuid())
        if (c != '-') hex += c;
    // Without its dashes a UUID has 32 hexadecimal digits; the first 16 become the suffix.
    return std::string(kPrefix) + hex.substr(0, kSuffixLength);
}

}  // namespace demo_folder_detail

namespace {

// The folders this program holds; each is removed when the program ends.
struct ProgramHolds {
    std::mutex lock;
    std::vector<DemoFolderHold> holds;
};

ProgramHolds& program_holds() {
    static ProgramHolds holds;
    return holds;
}

}  // namespace

DemoFolderHold::~DemoFolderHold() {
    // A moved-from hold carries kNoLock, so only the last owner removes the folder.
    if (lock_ != kNoLock) demo_folder_detail::release_folder(path_, lock_);
}

Result<DemoFolderHold> hold_new_demo_folder(const std::filesystem::path& parent) {
    const std::filesystem::path folder = parent / demo_folder_detail::new_demo_folder_name();
    auto lock = demo_folder_detail::make_locked_folder(folder);
    if (!lock) return fail(lock.error());
    return DemoFolderHold(folder, *lock);
}

std::size_t remove_abandoned_demo_folders(const std::filesystem::path& parent) {
    std::error_code ec;
    std::vector<std::filesystem::path> candidates;
    // Names are collected first, as deleting folders during the walk could disturb the iterator. A
    // read error ends the walk, and the candidates found so far are still tried.
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (demo_folder_detail::is_demo_folder_name(it->path().filename().string())) candidates.push_back(it->path());
    std::size_t removed = 0;
    for (const std::filesystem::path& folder : candidates)
        if (demo_folder_detail::remove_if_abandoned(folder)) ++removed;
    return removed;
}

Result<std::filesystem::path> create_demo_data_folder() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return fail(os_error(ec.value()).context("no temporary folder"));
    remove_abandoned_demo_folders(temp);
    auto hold = hold_new_demo_folder(temp);
    if (!hold) return fail(hold.error());
    // Copied before the hold is moved away with its path.
    std::filesystem::path folder = hold->path();
    ProgramHolds& holds = program_holds();
    const std::lock_guard guard(holds.lock);
    holds.holds.push_back(std::move(*hold));
    return folder;
}

}  // namespace quillery
