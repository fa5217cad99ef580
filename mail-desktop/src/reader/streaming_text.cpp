#include "reader/streaming_text.h"

#include "core/utf8.h"
#include "text_selection/utf8_offsets.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

constexpr double kMaxStepSeconds = 0.1;
constexpr double kMinCharsPerSecond = 60;
constexpr double kCatchUpSeconds = 0.7;

// Byte offset after `count` characters from `from` (stops at the end).
std::size_t advance_chars(std::string_view text, std::size_t from, std::size_t count) {
    while (count > 0 && from < text.size()) {
        from += utf8_char_at(text, from).size;
        --count;
    }
    return from;
}

void drop_old_chunks(StreamingText& stream, StreamClock::time_point now) {
    while (!stream.chunks.empty() && now - stream.chunks.front().revealed_at >= kChunkGlow) stream.chunks.pop_front();
}

qui::Hsla mix(qui::Hsla from, qui::Hsla to, float t) {
    const QColor a = from.to_qcolor(), b = to.to_qcolor();
    const auto lerp = [t](double x, double y) { return x + (y - x) * static_cast<double>(t); };
    return qui::Hsla::from_qcolor(QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF())),
                                                   static_cast<float>(lerp(a.greenF(), b.greenF())),
                                                   static_cast<float>(lerp(a.blueF(), b.blueF())),
                                                   static_cast<float>(lerp(a.alphaF(), b.alphaF()))));
}

}  // namespace

void set_streamed_text(StreamingText& stream, std::string text, bool reveal_all) {
    std::size_t common = 0;
    const std::size_t limit = std::min(stream.revealed, text.size());
    while (common < limit && stream.text[common] == text[common]) ++common;
    stream.text = std::move(text);
    stream.revealed = floor_char_boundary(stream.text, common);
    for (RevealedChunk& chunk : stream.chunks) chunk.end = std::min(chunk.end, stream.revealed);
    std::erase_if(stream.chunks, [](const RevealedChunk& chunk) { return chunk.start >= chunk.end; });
    if (reveal_all) {
        stream.revealed = stream.text.size();
        stream.chunks.clear();
        stream.carry = 0;
    }
}

bool advance_streamed_text(StreamingText& stream, StreamClock::time_point now) {
    const double elapsed =
        stream.last_frame ? std::min(kMaxStepSeconds, std::chrono::duration<double>(now - *stream.last_frame).count()) : 0;
    stream.last_frame = now;
    const std::string_view hidden = std::string_view(stream.text).substr(stream.revealed);
    if (!hidden.empty()) {
        const double rate = std::max(static_cast<double>(utf8_char_count(hidden)) / kCatchUpSeconds, kMinCharsPerSecond);
        stream.carry += rate * std::max(elapsed, 0.0);
        const auto whole = static_cast<std::size_t>(std::floor(stream.carry));
        stream.carry -= static_cast<double>(whole);
        if (whole > 0) {
            const std::size_t start = stream.revealed;
            stream.revealed = advance_chars(stream.text, start, whole);
            stream.chunks.push_back({start, stream.revealed, now});
        }
    } else {
        stream.carry = 0;
    }
    drop_old_chunks(stream, now);
    return stream.revealed < stream.text.size() || !stream.chunks.empty();
}

std::vector<qui::TextRun> streamed_text_runs(const StreamingText& stream, const Theme& theme, qui::Hsla glow,
                                             StreamClock::time_point now) {
    const std::string_view shown = std::string_view(stream.text).substr(0, stream.revealed);
    std::vector<qui::TextRun> runs;
    std::size_t at = 0;
    const auto push = [&](std::size_t end, qui::Hsla color) {
        if (end <= at) return;
        qui::TextRun run;
        run.length = utf16_length(shown, end) - utf16_length(shown, at);
        run.style.color = color;
        runs.push_back(std::move(run));
        at = end;
    };
    for (const RevealedChunk& chunk : stream.chunks) {
        const std::size_t start = std::min(chunk.start, shown.size()), end = std::min(chunk.end, shown.size());
        if (start < at || start >= end) continue;
        push(start, theme.text);
        const float age = std::chrono::duration<float>(now - chunk.revealed_at) / std::chrono::duration<float>(kChunkGlow);
        push(end, mix(glow, theme.text, std::clamp(age, 0.0f, 1.0f)));
    }
    push(shown.size(), theme.text);
    return runs;
}

std::string revealed_text(const StreamingText& stream) { return stream.text.substr(0, stream.revealed); }

}  // namespace quillery
