// Reading a small file that must be a regular file, up to a byte limit.
#pragma once

#include "core/error.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace quillery {

enum class ReadFault {
    missing,      // nothing at the path
    not_regular,  // a folder, a link or another non-regular entry
    unreadable,   // the path could not be examined or opened: error holds the system's reason
    failed,       // examining or reading the opened file failed: error is the system's error
};

struct ReadFailure {
    ReadFault fault;
    Error error;
};

// Reads at most limit bytes from the start of the regular file at path,
// without following a final link.
std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace quillery
