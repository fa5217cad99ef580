/*
 * Splits one displayed line into styled runs for the text shaper. Offsets arrive as UTF-8 bytes of
 * the display text and leave as run lengths in UTF-16 units. A composition inside the line takes
 * precedence over rich formats.
 */
#include "input/text_input_element_runs.h"

#include "theme/theme.h"

#include <QString>
#include <algorithm>
#include <string_view>

namespace quillery {

namespace {

constexpr int kBoldWeight = 700;

// Both ends of the text must lie on character boundaries, or the decoder puts in replacement
// characters and the count is off. An "é" is 2 bytes and 1 unit, an emoji such as U+1F600 is 4
// bytes and 2 units.
int utf16_length(std::string_view text) {
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size());
}

qui::TextRun run_over(std::string_view text, std::size_t start, std::size_t end, qui::TextStyle style = {}) {
    return {utf16_length(text.substr(start, end - start)), std::move(style)};
}

qui::TextStyle style_of(const SpanFormat& format) {
    qui::TextStyle style;
    if (format.bold) style.font_weight = kBoldWeight;
    if (format.italic) style.italic = true;
    if (format.link) {
        style.color = current_theme().accent;
        style.underline = true;
    } else if (format.underline) {
        style.underline = true;
    }
    if (format.strike) style.strikethrough = true;
    return style;
}

}  // namespace

std::vector<qui::TextRun> text_input_line_runs(const TextInput& input, const TextInputDisplay& display, ByteRange line) {
    const std::string_view text = display.text;
    if (display.marked && display.marked->start >= line.start && display.marked->end <= line.end) {
        qui::TextStyle composed;
        composed.underline = true;
        return {run_over(text, line.start, display.marked->start), run_over(text, display.marked->start, display.marked->end, composed),
                run_over(text, display.marked->end, line.end)};
    }
    // Marks are measured in bytes of the content, so they cannot be applied to a placeholder or to
    // bullets.
    if (input.marks && !display.is_placeholder && !input.masked) {
        const RichText marks = input.marks->marks_in_range(line.start, line.end);
        if (marks.has_formatting()) {
            std::vector<qui::TextRun> runs;
            std::size_t at = line.start;
            for (const RichSpan& span : marks.runs) {
                const std::size_t end = std::min<std::size_t>(line.end, at + span.length);
                runs.push_back(run_over(text, at, end, style_of(span.format)));
                at = end;
            }
            return runs;
        }
    }
    return {run_over(text, line.start, line.end)};
}

}  // namespace quillery
