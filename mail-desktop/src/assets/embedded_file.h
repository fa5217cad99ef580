// A file built into the program: its relative path and its constant bytes,
// which live as long as the program.
#pragma once

#include <span>
#include <string_view>

namespace quillery {

struct EmbeddedFile {
    std::string_view path;
    std::string_view bytes;
};

}  // namespace quillery
