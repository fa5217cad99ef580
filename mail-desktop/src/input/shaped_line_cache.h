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
    static std::string key(std::string_view text, const qui::ResolvedTextStyle& base,
                           const std::vector<qui::TextRun>& runs, std::optional<double> wrap_width);

    // Starts one shaping of the whole text.
    void begin();
    // The line shaped before under this key, now kept for this shaping too.
    const qui::ShapedText* find(const std::string& key);
    void keep(std::string key, qui::ShapedText shaped);
    // Drops what neither this shaping nor the one before used.
    void end();

private:
    struct Entry {
        qui::ShapedText shaped;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t shaping_ = 0;
};

}  // namespace quillery
