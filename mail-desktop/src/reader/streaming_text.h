// Text revealed progressively while the local model streams it: the target
// text grows with every token, the shown prefix catches up at a pace that
// keeps up with the model, and freshly shown chunks glow in shifting colours
// before they settle into the text colour.
#pragma once

#include "qui/text_layout.h"
#include "theme/theme.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

using StreamClock = std::chrono::steady_clock;

struct RevealChunk {
    std::size_t start = 0, end = 0;  // byte offsets on character boundaries
    StreamClock::time_point at;
};

struct StreamingText {
    std::string text;
    std::deque<RevealChunk> chunks;  // oldest first
    std::optional<StreamClock::time_point> last_frame;
    std::optional<StreamClock::time_point> started_at;
    std::size_t revealed = 0;          // bytes of `text` shown
    std::uint64_t revealed_chars = 0;  // characters shown so far; never goes back
    float carry = 0;                   // the fraction of a character owed to the next frame
};

inline constexpr std::chrono::milliseconds kChunkGlow{900};

// Replaces the target; the shown part is cut back only where the new text
// differs. With `reveal_all` everything is shown at once, without glow.
void set_streamed_text(StreamingText& stream, std::string text, bool reveal_all = false);

// Reveals more text for the time since the last frame (at most 0.1 s of it);
// true while text is still hidden or a chunk still glows.
bool advance_streamed_text(StreamingText& stream, StreamClock::time_point now);

// The runs of the shown prefix (UTF-16 lengths): the settled text takes the
// element's colour, every character of a glowing chunk its own colour.
std::vector<qui::TextRun> streamed_text_runs(const StreamingText& stream, const Theme& theme,
                                             StreamClock::time_point now);

// The shown prefix.
std::string revealed_text(const StreamingText& stream);

}  // namespace quillery
