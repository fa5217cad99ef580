// Text revealed progressively while the local model streams it: the target
// text grows with every token, the shown prefix catches up at a pace that
// keeps up with the model, and freshly shown chunks glow before they settle.
#pragma once

#include "qui/text_layout.h"
#include "theme/theme.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

using StreamClock = std::chrono::steady_clock;

struct RevealedChunk {
    std::size_t start = 0, end = 0;
    StreamClock::time_point revealed_at;
};

struct StreamingText {
    std::string text;
    std::size_t revealed = 0;  // bytes of `text` shown
    double carry = 0;          // characters owed to the next frame
    std::optional<StreamClock::time_point> last_frame;
    std::deque<RevealedChunk> chunks;  // oldest first
};

inline constexpr std::chrono::milliseconds kChunkGlow{900};

// Replaces the target; the shown part is cut back only where the new text differs.
// With `reveal_all` everything is shown at once, without glow.
void set_streamed_text(StreamingText& stream, std::string text, bool reveal_all = false);

// Reveals more text for the time since the last frame (at most 0.1 s of it);
// true while text is still being revealed or a chunk still glows.
bool advance_streamed_text(StreamingText& stream, StreamClock::time_point now);

// The runs of the shown prefix (UTF-16 lengths): chunks younger than the
// glow time are tinted with `glow`, fading to the theme's text colour.
std::vector<qui::TextRun> streamed_text_runs(const StreamingText& stream, const Theme& theme, qui::Hsla glow,
                                             StreamClock::time_point now);

// The shown prefix.
std::string revealed_text(const StreamingText& stream);

}  // namespace quillery
