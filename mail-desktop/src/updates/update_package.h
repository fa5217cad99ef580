// The package job: prove the package description was signed by the release
// key, then stream the package into a fresh private work folder while
// counting and hashing it, and compare both with the signed values.
#pragma once

#include "core/channel.h"
#include "core/error.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// Bytes written so far: stored by the job after each chunk, read by the UI.
using UpdateDownloadProgress = std::shared_ptr<std::atomic<std::uint64_t>>;

inline UpdateDownloadProgress new_download_progress() { return std::make_shared<std::atomic<std::uint64_t>>(0); }

inline constexpr std::uint64_t kMaxPackageSize = 1073741824;
inline constexpr std::string_view kInstallerFileName = "Quillery-setup.exe";

struct PackageJob {
    std::string url;
    std::string sha256;
    std::string signature;
    std::uint64_t size = 0;
    std::string version;
    UpdateDownloadProgress progress;
};

struct PreparedUpdate {
    std::string version;
    // The verified installer; absent only for the demo simulation.
    std::optional<std::filesystem::path> installer;
    // Its digest (lower case), checked again right before the installer runs.
    std::string sha256;
};

using PackageOutcome = Result<PreparedUpdate>;

// Where the job works and which key it trusts; the program uses the system's
// temporary folder and the built-in key.
struct PackageTrust {
    std::string public_key_base64;
    std::filesystem::path temp;
};
PackageTrust built_in_package_trust();

// The whole job up to its outcome; on failure after the work folder was made,
// the folder is gone again.
PackageOutcome prepare_update_package(const PackageJob& job, const PackageTrust& trust);

// Starts a thread that runs the given body; throws std::system_error when it cannot.
using JobThreadStarter = std::function<void(std::function<void()>)>;

// Starts the job on its own thread and hands back where its outcome arrives
// (exactly one; a thread that cannot start is a failure).
Receiver<PackageOutcome> start_package_job(PackageJob job, PackageTrust trust, const JobThreadStarter& start_thread);

Result<void> download_update_package(std::string_view url, std::uint64_t size, std::string_view sha256,
                                     const std::filesystem::path& destination, const UpdateDownloadProgress& progress);

// Hashes the file again and compares it with the digest; the installer is
// started only after this passed.
Result<void> check_package_digest(const std::filesystem::path& file, std::string_view sha256);

std::string hex_digest(const unsigned char* bytes, std::size_t count);

}  // namespace quillery
