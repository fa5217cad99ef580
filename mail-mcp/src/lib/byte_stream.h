// The byte pipes the server talks through: standard input and output in the
// program, strings and pipes in tests.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/error.h"

namespace quillery::mcp {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads at least one byte when any is available; 0 means end of input.
    virtual Result<std::size_t> read_some(char* buffer, std::size_t capacity) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual Result<void> write_all(std::string_view bytes) = 0;
};

// The process's standard input and output, unbuffered and in binary mode.
std::unique_ptr<ByteSource> standard_input();
std::unique_ptr<ByteSink> standard_output();

}  // namespace quillery::mcp
