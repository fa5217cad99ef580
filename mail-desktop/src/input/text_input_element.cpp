/*
 * Shapes, places and paints the content of a text input. The constructor takes a snapshot of what
 * to display, and every later offset is a byte offset into that display text, which differs from
 * the content when masked. Measuring shapes the lines for an offered width; after_layout does so
 * for the final box, places lines, caret and selection, and writes the result back to the input.
 * Painting only draws what after_layout prepared, so it has to come last.
 */
#include "input/text_input_element.h"

#include "input/text_input_element_runs.h"
#include "input/text_input_ime.h"
#include "qui/layout.h"
#include "qui/paint_context.h"
#include "qui/window.h"
#include "theme/theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace quillery {

namespace {

constexpr std::string_view kBullet = "\u2022";
// The caret's row leaves this much room above and below it.
constexpr double kCaretInset = 1;
// A single-line input keeps its caret this far inside the right edge.
constexpr double kScrollMargin = 2;

// Characters (not grapheme clusters) of UTF-8 text before `offset`.
std::size_t characters_before(std::string_view text, std::size_t offset) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and counts
    // once. An offset beyond the text counts all of it.
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::min(offset, text.size()); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

// The byte ranges of the lines of `text`, split at every line break; a final
// empty piece is a line of its own.
std::vector<ByteRange> split_lines(std::string_view text) {
    std::vector<ByteRange> lines;
    std::size_t start = 0;
    // "a\nb" gives {0,1} and {2,3}, "a\n" gives {0,1} and {2,2}, and empty text gives {0,0}, so
    // the result always has at least one line.
    for (;;) {
        const std::size_t br = text.find('\n', start);
        if (br == std::string_view::npos) break;
        lines.push_back({start, br});
        start = br + 1;
    }
    lines.push_back({start, text.size()});
    return lines;
}

// A line without rows still takes the height of one, so empty lines stay visible.
double row_height(const LaidOutLine& line, double line_height) {
    return static_cast<double>(std::max<std::size_t>(1, line.rows)) * line_height;
}

// Rounds because y is a multiple of the line height in floating point: 39.99 at height 20 is row
// 2, where truncation would say 1.
int row_of(QPointF position, double line_height) {
    return line_height > 0 ? static_cast<int>(std::lround(position.y() / line_height)) : 0;
}

// The highlight of selection `s` over one line, whose text starts at
// `origin_x` and whose first row's top is `top`.
void add_selection_rects(const LaidOutLine& line, ByteRange range, ByteRange s, double origin_x, double top,
                         const QRectF& box, double line_height, std::vector<QRectF>& out) {
    // Clamping cuts the selection down to this line. With "ab\ncd" and selection {1,4}, the first
    // line {0,2} yields 1 to 2 and covers its break, since 4 > 2; the second line {3,5} yields 3
    // to 4 without a break. An empty line inside the selection has no bytes to cover and is
    // highlighted only through its break.
    const std::size_t start = std::clamp(s.start, range.start, range.end);
    const std::size_t end = std::clamp(s.end, range.start, range.end);
    const bool covers_break = s.start <= range.end && s.end > range.end;
    if (start >= end && !covers_break) return;
    const QPointF p1 = line.position_for_offset(start - range.start);
    const QPointF p2 = line.position_for_offset(end - range.start);
    const double x2 = p2.x() + (covers_break ? kSelectedLineBreakWidth : 0);
    const int row1 = row_of(p1, line_height), row2 = row_of(p2, line_height);
    if (row1 == row2) {
        out.emplace_back(origin_x + p1.x(), top + p1.y(), x2 - p1.x(), line_height);
        return;
    }
    // Over several visual rows, the first runs from the start to the box's right edge, those
    // between fill the box, and the last runs from the text's origin to the end position.
    out.emplace_back(origin_x + p1.x(), top + p1.y(), box.right() - (origin_x + p1.x()), line_height);
    for (int row = row1 + 1; row < row2; ++row) out.emplace_back(box.left(), top + row * line_height, box.width(), line_height);
    out.emplace_back(origin_x, top + p2.y(), x2, line_height);
}

}  // namespace

// Each character becomes one three-byte bullet: in "é1", content offset 2 follows one character
// and maps to display offset 3.
std::size_t masked_display_offset(std::string_view content, std::size_t offset) {
    return kBullet.size() * characters_before(content, offset);
}

// Offsets are copied unchanged for plain text, but converted for a masked input because its
// bullets differ in byte length from the characters they hide.
TextInputDisplay text_input_display(const TextInput& input) {
    TextInputDisplay out;
    const std::string& content = input.text();
    if (content.empty()) {
        out.text = input.placeholder;
        out.is_placeholder = true;
        return out;
    }
    if (input.masked) {
        const std::size_t count = characters_before(content, content.size());
        out.text.reserve(count * kBullet.size());
        for (std::size_t i = 0; i < count; ++i) out.text += kBullet;
        out.caret = masked_display_offset(content, input.caret());
        // The composed characters are underlined where their bullets are.
        if (input.marked_range)
            out.marked = ByteRange{masked_display_offset(content, input.marked_range->start),
                                   masked_display_offset(content, input.marked_range->end)};
        return out;
    }
    out.text = content;
    out.caret = input.caret();
    out.selection = input.selected_range;
    out.marked = input.marked_range;
    return out;
}

// The display is computed from input_, which therefore has to be initialised first. It is not
// refreshed afterwards, so an edit shows only in an element built after it.
TextInputElement::TextInputElement(std::shared_ptr<TextInput> input)
    : input_(std::move(input)), display_(text_input_display(*input_)) {
    style().width = qui::pct(100);
}

// Keeps one result, for the last width asked, so measuring and layout at equal widths shape once.
// A call with another width replaces it, and with it what an earlier returned reference shows.
const TextInputElement::Shaped& TextInputElement::shaped_for(double width) {
    if (shaped_ && shaped_->width == width) return *shaped_;
    TextInput& input = *input_;
    qui::ResolvedTextStyle base = text_style();
    base.font_size = input.font_size;
    base.line_height = input.line_height;
    qui::ShapedText::Options options;
    // Without a wrap width a single-line input stays on one row and is scrolled sideways in
    // after_layout.
    if (input.multiline) options.wrap_width = width;
    // A one-line placeholder longer than its field says it goes on.
    const bool elided_placeholder = display_.is_placeholder && !input.multiline && width > 0;
    // At width 0, which measure passes when no width is offered, the placeholder stays whole and
    // its full width can be measured.
    if (elided_placeholder) {
        options.ellipsis = true;
        options.clip_width = width;
    }

    Shaped shaped;
    shaped.width = width;
    // The cache belongs to the input, so shapes outlive this element. All lookups and additions of
    // one pass fall between begin() and end().
    input.shaped_lines.begin();
    for (const ByteRange range : split_lines(display_.text)) {
        LaidOutLine line;
        line.text = display_.text.substr(range.start, range.length());
        const std::vector<qui::TextRun> runs = text_input_line_runs(input, display_, range);
        // The key takes in text, style, runs and wrap width, so a change to any of them calls for
        // a new shape. The clip width is not part of it.
        const std::uint64_t key = ShapedLineCache::key(line.text, base, runs, options.wrap_width);
        // A placeholder cut to this width is not a shape to find again at another.
        const qui::ShapedText* known = elided_placeholder ? nullptr : input.shaped_lines.find(key, line.text);
        if (known) {
            line.shaped = *known;
        } else {
            line.shaped = qui::ShapedText::shape(
                QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())), base, runs, options);
            if (!elided_placeholder) input.shaped_lines.keep(key, line.text, line.shaped);
        }
        line.rows = static_cast<std::size_t>(std::max(1, line.shaped.row_count()));
        line.width = line.shaped.size().width();
        shaped.height += row_height(line, input.line_height);
        shaped.lines.push_back(std::move(line));
    }
    input.shaped_lines.end();
    shaped_ = std::move(shaped);
    return *shaped_;
}

// Without an offered width the widest line decides. The height never falls below the configured
// rows: 3 rows of 20 give 60 even for a single line.
std::optional<QSizeF> TextInputElement::measure(std::optional<double> width, std::optional<double>) {
    const double at = width.value_or(0);
    const Shaped& shaped = shaped_for(at);
    double natural = at;
    if (!width)
        for (const auto& line : shaped.lines) natural = std::max(natural, line.width);
    const double minimum = static_cast<double>(input_->rows) * input_->line_height;
    return QSizeF(natural, std::max(shaped.height, minimum));
}

// The final box can be wider or narrower than the one measured, so the lines are fetched again for
// its width.
void TextInputElement::after_layout(qui::LayoutPass&) {
    TextInput& input = *input_;
    const QRectF box = bounds();
    const double line_height = input.line_height;
    const Shaped& shaped = shaped_for(box.width());

    layout_ = {};
    layout_.lines = shaped.lines;
    std::vector<ByteRange> ranges;
    double y = box.top();
    std::size_t start = 0;
    for (const auto& line : layout_.lines) {
        ranges.push_back({start, start + line.length()});
        layout_.line_tops.push_back(y);
        y += row_height(line, line_height);
        // The extra 1 steps over the line break, which split_lines leaves out of both neighbours.
        start += line.length() + 1;
    }
    layout_.height = y - box.top();

    double scroll = input.multiline ? 0 : input.scroll_x;
    std::optional<std::size_t> caret_line;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Both ends count as inside, so a caret at the end of a line stays on it. The break keeps
        // ranges from touching: in "ab\ncd" offset 2 is on the first line and 3 on the second.
        if (display_.caret >= ranges[i].start && display_.caret <= ranges[i].end) {
            caret_line = i;
            break;
        }
    }
    QPointF caret_at;
    if (caret_line) {
        const LaidOutLine& line = layout_.lines[*caret_line];
        caret_at = line.position_for_offset(display_.caret - ranges[*caret_line].start);
        if (!input.multiline) {
            // Scrolls just far enough to show the caret. In a box of 100, visible is 98; a caret
            // at 150 with scroll 0 gives 52. The result is then capped at line width minus
            // visible, so after the line shrinks to 120 the scroll falls back to 22 and no
            // needless gap stays on the right.
            const double visible = box.width() - kScrollMargin;
            double candidate = scroll;
            if (caret_at.x() - scroll < 0) candidate = caret_at.x();
            else if (caret_at.x() - scroll > visible) candidate = caret_at.x() - visible;
            scroll = std::max(0.0, std::min(candidate, std::max(0.0, line.width - visible)));
        }
    }
    layout_.origin_x = box.left() - scroll;
    if (caret_line)
        layout_.caret = QRectF(layout_.origin_x + caret_at.x(), layout_.line_tops[*caret_line] + caret_at.y() + kCaretInset,
                               kCaretWidth, line_height - 2 * kCaretInset);

    if (!display_.selection.empty())
        for (std::size_t i = 0; i < ranges.size(); ++i)
            add_selection_rects(layout_.lines[i], ranges[i], display_.selection, layout_.origin_x, layout_.line_tops[i],
                                box, line_height, layout_.selection_rects);

    const float measured =
        static_cast<float>(std::max(layout_.height, static_cast<double>(input.rows) * line_height));
    // Hit testing through index_for_point reads this layout, so lines, box and scroll must come
    // from the same pass.
    input.last_layout = layout_.lines;
    input.last_bounds = box;
    input.scroll_x = static_cast<float>(scroll);
    // Notifying only on a change keeps layout from triggering itself over and over. Both sides are
    // floats, so an unchanged height compares equal.
    if (measured != input.content_height) {
        input.content_height = measured;
        input.notify();
    }
}

void TextInputElement::paint_content(qui::PaintContext& context) {
    qui::Window& window = context.window();
    const bool focused = input_->focus_handle.is_focused(window);
    const QRectF box = bounds();
    // Registered anew at each paint while focused, with the current box.
    if (focused) register_text_input_ime(window, input_, box);

    const Theme& theme = current_theme();
    QPainter& p = context.painter();
    p.save();
    // Intersecting keeps the clip already set by the surroundings, and cuts off text scrolled out
    // of the field.
    p.setClipRect(box, Qt::IntersectClip);
    if (focused)
        for (const QRectF& rect : layout_.selection_rects) p.fillRect(rect, theme.accent.alpha_mul(0.22f).to_qcolor());
    // Runs without a colour of their own draw in the pen's.
    p.setPen((display_.is_placeholder ? theme.text_muted : text_style().color).to_qcolor());
    // A long body is mostly outside its scroll view: only the lines that
    // reach into the clip and the device are drawn.
    const QRectF visible = p.clipBoundingRect() & p.worldTransform().inverted().mapRect(QRectF(p.window()));
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
        const double top = layout_.line_tops[i];
        // The test uses the height of all the line's rows, so a wrapped line that starts above the
        // view is still drawn when its lower rows reach in.
        if (top > visible.bottom() || top + row_height(layout_.lines[i], input_->line_height) < visible.top()) continue;
        layout_.lines[i].shaped.paint(p, QPointF(layout_.origin_x, top), box.width(), qui::TextAlign::Left);
    }
    // Drawn after the text so that the caret lies on top, while the selection was filled before
    // it.
    if (focused && layout_.caret) p.fillRect(*layout_.caret, theme.accent.to_qcolor());
    p.restore();
}

}  // namespace quillery
