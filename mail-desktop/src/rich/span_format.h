// The format of a run of rich text: four flags and an optional link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillery {

// The flag a format toggle changes; the numbers are those of the composer's
// format buttons and of the toggle actions.
enum class MarkKind : std::uint8_t { Bold = 0, Italic = 1, Underline = 2, Strike = 3 };

struct SpanFormat {
    // Stored normalised and never empty.
    std::optional<std::string> link;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    bool operator==(const SpanFormat&) const = default;

    bool flag(MarkKind kind) const;
    void set_flag(MarkKind kind, bool value);
    // Bold, italic, underline or strike.
    bool has_flag() const;
    // A flag or a link.
    bool is_formatted() const { return has_flag() || link.has_value(); }
};

}  // namespace quillery
