// The part tree of a message, split by the project's own parser so that the
// nesting and part limits hold; GMime decodes the header values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "mime/header_block.h"
#include "validate/message_size.h"

namespace quillery::mime {

inline constexpr int kMaxDepth = 32;
inline constexpr std::size_t kMaxParts = 1'024;

struct MimePart {
    std::vector<HeaderField> headers;
    std::string media_type;                     // "type/subtype", lower case
    std::map<std::string, std::string> params;  // names lower case, values decoded
    std::string_view body;                      // raw, still transfer-encoded; points into the message
    std::vector<MimePart> children;

    std::optional<std::string> header(std::string_view name) const { return header_value(headers, name); }
    bool is_attachment_disposition() const;
    // The filename parameter of Content-Disposition, else the name parameter of Content-Type.
    std::optional<std::string> filename() const;
    // The body with its transfer encoding removed.
    Result<std::string> decoded() const;
    // The decoded body converted from its charset to UTF-8.
    Result<std::string> text() const;
};

// Parses one part (depth 0 and a counter at 0 for a whole message). The
// bytes must outlive the result.
Result<MimePart> parse_mime_part(std::string_view bytes, bool in_digest, int depth, std::size_t& counter);

}  // namespace quillery::mime
