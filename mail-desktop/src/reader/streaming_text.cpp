/*
 * Reveals a growing text at a pace set by the frames and colours what has just appeared.
 * set_streamed_text changes the target, advance_streamed_text moves `revealed` forward and records
 * each step as a chunk, and streamed_text_runs turns the chunks still held into coloured runs.
 * They share one StreamingText, whose `revealed` and chunk bounds are byte offsets into `text`. A
 * frame advances first and then asks for the runs with the same time, so the runs match the prefix
 * just extended.
 */
#include "reader/streaming_text.h"

#include "core/utf8.h"
#include "input/utf8_offsets.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

namespace quillery {

namespace {

// A late frame counts as 0.1 s at most, so text does not jump forward after a pause in drawing.
constexpr double kMaxStepSeconds = 0.1;
constexpr double kMinCharsPerSecond = 60;
// The hidden characters divided by this give the rate, so a longer backlog runs faster: 420 hidden
// give 600 per second. Below 42 hidden the minimum of 60 takes over.
constexpr double kCatchUpSeconds = 0.7;
constexpr float kGlowSeconds = std::chrono::duration<float>(kChunkGlow).count();
constexpr float kPatternChars = 48;
constexpr float kPatternCyclesPerSecond = 0.2f;

struct Rgb {
    float r, g, b;
};
constexpr std::array<Rgb, 4> kGlowPalette{{{0x08 / 255.0f, 0x94 / 255.0f, 1.0f},
                                            {0xC9 / 255.0f, 0x59 / 255.0f, 0xDD / 255.0f},
                                            {1.0f, 0x2E / 255.0f, 0x54 / 255.0f},
                                            {1.0f, 0x90 / 255.0f, 0x04 / 255.0f}}};

// Expects x within 0 to 1; it maps 0, 0.5 and 1 to themselves and is flat at both ends.
float smoothstep(float x) { return x * x * (3 - 2 * x); }

Rgb lerp(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb rgb_of(qui::Hsla color) {
    const QColor c = color.to_qcolor();
    return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF())};
}

float seconds_between(StreamClock::time_point from, StreamClock::time_point to) {
    return std::max(0.0f, std::chrono::duration<float>(to - from).count());
}

// Byte offset after `count` characters from `from` (stops at the end).
std::size_t advance_chars(std::string_view text, std::size_t from, std::uint64_t count) {
    while (count > 0 && from < text.size()) {
        from += utf8_char_at(text, from).size;
        --count;
    }
    return from;
}

// Compares whole characters, so the result never splits one: "é" and "è" share their first byte in
// UTF-8, yet the answer is 0.
std::size_t shared_prefix(std::string_view a, std::string_view b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size()) {
        const std::size_t size = utf8_char_at(a, at).size;
        if (a.substr(at, size) != b.substr(at, size)) break;
        at += size;
    }
    return at;
}

// The colour of the character with ordinal `k` of a chunk at `fade` and `alpha`.
qui::Hsla glow_color(std::uint64_t k, float phase, float fade, float alpha, Rgb base) {
    float x = static_cast<float>(k) / kPatternChars - phase;
    // Wraps into one turn of the palette, also for negative values. With k = 60 and phase 0, 1.25
    // becomes 0.25, so y is 1 and the second colour shows unmixed.
    x -= std::floor(x);
    const float y = 4 * x;
    // Rounding can lift x to exactly 1 and y to 4; the limit keeps the index inside the palette,
    // and the blend then ends on the first colour.
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(y), 3);
    const Rgb glow = lerp(kGlowPalette[i], kGlowPalette[(i + 1) % 4], smoothstep(y - static_cast<float>(i)));
    const Rgb mixed = lerp(glow, base, fade);
    qui::Hsla color = qui::Hsla::from_qcolor(QColor::fromRgbF(mixed.r, mixed.g, mixed.b));
    color.a = alpha;
    return color;
}

}  // namespace

void set_streamed_text(StreamingText& stream, std::string text, bool reveal_all) {
    if (text != stream.text) {
        const std::size_t prefix = shared_prefix(stream.text, text);
        stream.text = std::move(text);
        // Example: "Hello wor" fully shown, then "Hello there" arrives. The shared prefix is 6
        // bytes, so `revealed` falls from 9 to 6, chunks from byte 6 on go, and one spanning 4 to
        // 9 now ends at 6. `revealed_chars` stays as it was.
        if (stream.revealed > prefix) {
            stream.revealed = prefix;
            std::erase_if(stream.chunks, [prefix](const RevealChunk& chunk) { return chunk.start >= prefix; });
            for (RevealChunk& chunk : stream.chunks) chunk.end = std::min(chunk.end, prefix);
        }
    }
    if (reveal_all) {
        // Must run before `revealed` moves, since it counts what is still hidden.
        stream.revealed_chars += utf8_char_count(std::string_view(stream.text).substr(stream.revealed));
        stream.revealed = stream.text.size();
        stream.chunks.clear();
        stream.carry = 0;
    }
}

bool advance_streamed_text(StreamingText& stream, StreamClock::time_point now) {
    // The first frame has no predecessor, so it counts as 0 s and only starts the clock.
    const double dt =
        stream.last_frame ? std::min(kMaxStepSeconds, static_cast<double>(seconds_between(*stream.last_frame, now))) : 0;
    stream.last_frame = now;
    if (!stream.started_at) stream.started_at = now;
    const std::uint64_t hidden = utf8_char_count(std::string_view(stream.text).substr(stream.revealed));
    if (hidden == 0) {
        // Drops the leftover fraction, so waiting for tokens gives the next text no head start.
        stream.carry = 0;
    } else {
        const double rate = std::max(static_cast<double>(hidden) / kCatchUpSeconds, kMinCharsPerSecond);
        // With 420 hidden and a 16 ms frame this adds 9.6: nine characters appear and 0.6 waits
        // for the next frame. Without the carry, short frames at a low rate would show nothing.
        stream.carry += static_cast<float>(dt * rate);
        const auto n = static_cast<std::uint64_t>(std::floor(stream.carry));
        if (n >= 1) {
            stream.carry -= static_cast<float>(n);
            const std::size_t end = advance_chars(stream.text, stream.revealed, n);
            stream.chunks.push_back({stream.revealed, end, now});
            // n can exceed what is left: a 0.1 s step at the minimum rate asks for 6 characters
            // even if 2 are hidden, and only those 2 count.
            stream.revealed_chars += std::min(hidden, n);
            stream.revealed = end;
        }
    }
    // Chunks are added in time order, so the expired ones are all at the front.
    while (!stream.chunks.empty() && seconds_between(stream.chunks.front().at, now) >= kGlowSeconds)
        stream.chunks.pop_front();
    return hidden > 0 || !stream.chunks.empty();
}

std::vector<qui::TextRun> streamed_text_runs(const StreamingText& stream, const Theme& theme,
                                             StreamClock::time_point now) {
    const std::string_view shown = std::string_view(stream.text).substr(0, stream.revealed);
    std::vector<qui::TextRun> runs;
    if (stream.chunks.empty()) return runs;
    runs.reserve(2 * stream.chunks.size());
    const std::size_t first = std::min(stream.chunks.front().start, shown.size());
    const std::uint64_t since_first = utf8_char_count(shown.substr(first));
    // The ordinal of the first glowing character: 100 shown with 20 since that chunk began gives
    // 80. Counting from the start of the text keeps a character's place in the pattern when older
    // chunks expire.
    std::uint64_t k = stream.revealed_chars > since_first ? stream.revealed_chars - since_first : 0;
    const float phase = stream.started_at ? kPatternCyclesPerSecond * seconds_between(*stream.started_at, now) : 0;
    const Rgb base = rgb_of(theme.text);
    std::size_t at = 0;
    const auto push = [&](std::size_t end, std::optional<qui::Hsla> color) {
        qui::TextRun run;
        // Chunks count bytes but runs count UTF-16 units: "é" is 2 bytes and 1 unit, an emoji of 4
        // bytes is 2 units.
        run.length = utf16_length(shown, end) - utf16_length(shown, at);
        run.style.color = color;
        runs.push_back(std::move(run));
        at = end;
    };
    for (const RevealChunk& chunk : stream.chunks) {
        const std::size_t start = std::min(chunk.start, shown.size()), end = std::min(chunk.end, shown.size());
        if (start > at) push(start, std::nullopt);
        const float p = seconds_between(chunk.at, now) / kGlowSeconds;
        // The glow stays pure for the first quarter (225 ms), then blends into the text colour; at
        // p = 0.625 the blend is half done.
        const float fade = smoothstep(std::clamp((p - 0.25f) / 0.75f, 0.0f, 1.0f));
        // Fades in from transparent during that first quarter, then moves towards the theme's own
        // alpha, so an expiring chunk already looks like settled text.
        const float alpha = (1 + fade * (theme.text.a - 1)) * smoothstep(std::min(4 * p, 1.0f));
        while (at < end) push(at + std::max<std::size_t>(1, utf8_char_at(shown, at).size), glow_color(k++, phase, fade, alpha, base));
    }
    if (at < shown.size()) push(shown.size(), std::nullopt);
    return runs;
}

std::string revealed_text(const StreamingText& stream) { return stream.text.substr(0, stream.revealed); }

}  // namespace quillery
