// Reading a message's header block: its fields in order, unfolded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillery::mime {

struct HeaderField {
    std::string name;
    std::string value;  // unfolded, not decoded
};

struct HeaderBlock {
    std::vector<HeaderField> fields;
    std::size_t body_start = 0;  // offset of the first body byte
    bool stray_line = false;     // the block ended at a line that is no field
};

// The fields up to the first empty line, unfolded. An mbox "From " first line
// is skipped; a line that is neither a field nor a continuation ends the block
// and starts the body (broken mail often has no empty line there).
HeaderBlock read_header_block(std::string_view bytes);

// The fields of a header block; fails only when no field comes before a stray line.
Result<std::vector<HeaderField>> parse_header_block(std::string_view bytes);

// The value of the first field of that name (compared without regard to ASCII case).
std::optional<std::string> header_value(const std::vector<HeaderField>& fields, std::string_view name);
Result<std::optional<std::string>> first_header_value(std::string_view bytes, std::string_view name);

// The text without white space at both ends.
std::string_view trim_blanks(std::string_view text);

}  // namespace quillery::mime
