// The lines a TextInput shaped in its recent layouts, found again by what
// they were shaped from (text, runs, base style and wrap width), so that a
// keystroke in a long text shapes only the line it changed. An entry not
// used by the last two shapings is dropped: a layout may measure at one
// width and lay out at another.
#pragma once

#include "qui/text_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillery {

class ShapedLineCache {
public:
    // A digest of what a line is shaped from. Entries keep their text and
    // compare it, so that two lines of one digest never share a shape.
    static std::uint64_t key(std::string_view text, const qui::ResolvedTextStyle& base,
                             const std::vector<qui::TextRun>& runs, std::optional<double> wrap_width);

    // Starts one shaping of the whole text.
    void begin();
    // The line shaped before from this text under this key, now kept for this shaping too.
    const qui::ShapedText* find(std::uint64_t key, std::string_view text);
    void keep(std::uint64_t key, std::string_view text, qui::ShapedText shaped);
    // Drops what neither this shaping nor the one before used.
    void end();

private:
    struct Entry {
        std::string text;
        qui::ShapedText shaped;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t shaping_ = 0;
};

}  // namespace quillery
