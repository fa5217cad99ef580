// Copies the other edition's mail database (the archive) into a new file,
// verified before it is put in place. The archive is only ever read.
#pragma once

#include "core/error.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace quillery {

struct ImportCounts {
    std::int64_t accounts = 0;
    std::int64_t messages = 0;
};

struct ImportOptions {
    // How long reads of the archive wait for another program's writer.
    std::chrono::milliseconds busy_timeout{5000};
    // How long the copy may go without progress (only busy or locked steps).
    std::chrono::milliseconds stall_limit{30000};
    int pages_per_step = 128;
    // The clock the stall limit is measured on; tests pass one they advance themselves.
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    // Called after every backup step that copied pages; lets tests slow or block the copy.
    std::function<void()> after_progress;
    // Called once the copy is verified, just before it is renamed into place.
    std::function<void()> before_publish;
};

Result<ImportCounts> import_archive(const std::filesystem::path& source, const std::filesystem::path& destination,
                                    const ImportOptions& options = {});

}  // namespace quillery
