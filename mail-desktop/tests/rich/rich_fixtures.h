// Compact builders for runs: format("bi", "https://x.org") is bold and
// italic with a link.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "rich/rich_text.h"
#include "rich/rich_text_json.h"

namespace quillery {

inline SpanFormat format(std::string_view flags, std::optional<std::string> link = std::nullopt) {
    SpanFormat f;
    f.link = std::move(link);
    f.bold = flags.find('b') != std::string_view::npos;
    f.italic = flags.find('i') != std::string_view::npos;
    f.underline = flags.find('u') != std::string_view::npos;
    f.strike = flags.find('s') != std::string_view::npos;
    return f;
}

inline RichSpan run(std::uint64_t length, std::string_view flags = "",
                    std::optional<std::string> link = std::nullopt) {
    return RichSpan{length, format(flags, std::move(link))};
}

// Failures show runs and formats in the JSON form.
inline void PrintTo(const RichText& marks, std::ostream* out) { *out << marks_to_json(marks); }
inline void PrintTo(const SpanFormat& f, std::ostream* out) { *out << marks_to_json(RichText{{RichSpan{1, f}}}); }

}  // namespace quillery
