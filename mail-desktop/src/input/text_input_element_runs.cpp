#include "input/text_input_element_runs.h"

#include <QString>
#include <string_view>

namespace quillery {

namespace {

int utf16_length(std::string_view text) {
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size());
}

qui::TextRun run_over(std::string_view text, std::size_t start, std::size_t end, qui::TextStyle style = {}) {
    return {utf16_length(text.substr(start, end - start)), std::move(style)};
}

}  // namespace

std::vector<qui::TextRun> text_input_line_runs(const TextInput&, const TextInputDisplay& display, ByteRange line) {
    const std::string_view text = display.text;
    if (display.marked && display.marked->start >= line.start && display.marked->end <= line.end) {
        qui::TextStyle composed;
        composed.underline = true;
        return {run_over(text, line.start, display.marked->start), run_over(text, display.marked->start, display.marked->end, composed),
                run_over(text, display.marked->end, line.end)};
    }
    return {run_over(text, line.start, line.end)};
}

}  // namespace quillery
