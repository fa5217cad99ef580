/*
 * Turns a styled string into placed lines, then paints them and maps between text indexes and
 * points. A ShapedText holds either a QTextLayout for the whole text or, for long or costly texts,
 * measured lines in lines_; shape() picks one and every later query branches on which is set. Both
 * ways put rows at multiples of line_height_, so a row number and a y coordinate convert by plain
 * multiplication or division. Clamping and the ellipsis are settled while shaping, whereas
 * alignment is added only by paint() and range_rects(), so the other queries answer in coordinates
 * that start at the row's unaligned left edge.
 */
#include "qui/text_layout.h"

#include "qui/text_chars.h"
#include "qui/text_lines.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace qui {

namespace {

// Keeps the runs that cover the first `length` units and shortens the one that straddles the end.
// Runs of 5 and 10 units cut at 8 become 5 and 3, and the last then grows to 4 for the ellipsis. A
// length of 0 gives no runs.
std::vector<TextRun> clip_runs(const std::vector<TextRun>& runs, int length) {
    std::vector<TextRun> out;
    int start = 0;
    for (const auto& run : runs) {
        if (start >= length) break;
        TextRun clipped = run;
        clipped.length = std::min(run.length, length - start);
        out.push_back(clipped);
        start += clipped.length;
    }
    // The ellipsis takes the style of the run it follows.
    if (!out.empty()) out.back().length += 1;
    return out;
}

}  // namespace

QFont font_for(const ResolvedTextStyle& style) {
    QFont font;
    if (!style.font_family.isEmpty()) font.setFamilies({style.font_family});
    // QFont takes whole pixel sizes above zero, so 13.6 becomes 14 and anything that rounds below
    // 1 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.font_size))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(style.font_weight, 1, 1000)));
    font.setItalic(style.italic);
    return font;
}

// Breaks layout_ into lines and sets size_ from them. layout_, its formats and line_height_ must
// be set before the call.
void ShapedText::lay_out(double wrap_width, bool wrap) {
    QTextOption option;
    // A word wider than the whole line is broken inside rather than left to run out.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout_->setTextOption(option);
    layout_->beginLayout();
    double y = 0, width = 0;
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        // A little slack keeps text measured at its natural width on one line.
        line.setLineWidth(wrap ? wrap_width + 0.5 : 1e7);
        line.setPosition(QPointF(0, y + (line_height_ - line.height()) / 2));
        y += line_height_;
        width = std::max(width, line.naturalTextWidth());
    }
    layout_->endLayout();
    // Rounds the width up to a quarter pixel, so 50.1 becomes 50.25 and the reported size is not
    // narrower than the text.
    size_ = QSizeF(std::ceil(width * 4) / 4, y);
}

ShapedText ShapedText::shape(const QString& source, const ResolvedTextStyle& base, const std::vector<TextRun>& runs,
                             const Options& options) {
    if (options.measured_lines || needs_measured_lines(source)) return shape(cached_analysis(source), base, runs, options);
    ShapedText out;
    out.line_height_ = base.line_height;
    out.text_ = source;
    // One unit replaces one unit, so run lengths and indexes into the source still hold.
    out.text_.replace(QChar('\n'), QChar::LineSeparator);
    const QFont font = font_for(base);
    out.layout_ = std::make_shared<QTextLayout>(out.text_, font);
    out.layout_->setFormats(text_formats(out.text_, base, runs));
    const bool wrap = options.wrap_width.has_value();
    out.lay_out(options.wrap_width.value_or(0), wrap);

    const int lines = out.layout_->lineCount();
    const QFontMetricsF metrics(font);
    const double ellipsis_width = metrics.horizontalAdvance(text_chars::kEllipsis);
    // An index into out.text_ where the text stops; it stays unset when everything fits.
    std::optional<int> cut;
    if (options.max_lines > 0 && lines > options.max_lines) {
        const QTextLine last = out.layout_->lineAt(options.max_lines - 1);
        // Without a wrap width the kept line's own width is the limit: a line of 120 with an
        // ellipsis of 10 leaves room for 110.
        const double room = options.wrap_width.value_or(last.naturalTextWidth()) - ellipsis_width;
        cut = options.ellipsis ? last.xToCursor(std::max(0.0, room)) : last.textStart() + last.textLength();
    } else if (options.ellipsis && options.clip_width && out.size_.width() > *options.clip_width + 0.5) {
        const QTextLine first = out.layout_->lineAt(0);
        // The cut lies in the first line, so whatever follows a line separator goes with it.
        cut = first.xToCursor(std::max(0.0, *options.clip_width - ellipsis_width));
    }
    if (cut) {
        // Each pass overwrites out.text_, so the passes cut from this copy.
        const QString full = out.text_;
        const bool add_ellipsis = options.ellipsis;
        // Shaping the shortened text can come out a little wider (kerning): cut
        // further until the ellipsis fits.
        for (int length = *cut; length >= 0; --length) {
            QString shortened = full.left(length);
            while (!shortened.isEmpty() && shortened.back().isSpace()) shortened.chop(1);
            // Counted before the ellipsis is added, because clip_runs() makes room for that unit
            // itself.
            const int kept = static_cast<int>(shortened.size());
            if (add_ellipsis) shortened += text_chars::kEllipsis;
            out.text_ = shortened;
            out.truncated_ = true;
            out.layout_ = std::make_shared<QTextLayout>(out.text_, font);
            out.layout_->setFormats(text_formats(out.text_, base, clip_runs(runs, kept)));
            out.lay_out(options.wrap_width.value_or(0), wrap);
            // Wrapped lines are already broken to their width, so only unwrapped text is tested
            // here; wrapped text fails by needing one line too many.
            const bool too_wide = !wrap && options.clip_width && out.size_.width() > *options.clip_width + 0.5;
            const bool too_many = options.max_lines > 0 && out.layout_->lineCount() > options.max_lines;
            // At length 0 the last result stands even if the ellipsis alone is wider than the
            // room, which ends the loop.
            if ((!too_wide && !too_many) || length == 0) break;
        }
    }
    return out;
}

// Shapes through measured lines, leaving layout_ unset. The analysis does not depend on font or
// width, so one can serve many styles.
ShapedText ShapedText::shape(std::shared_ptr<const TextAnalysis> analysis, const ResolvedTextStyle& base,
                             std::vector<TextRun> runs, const Options& options) {
    ShapedText out;
    out.line_height_ = base.line_height;
    auto measured = MeasuredText::of(std::move(analysis), base, runs);
    out.lines_ = LineLayout::lay_out(std::move(measured), base, std::move(runs), options.wrap_width);
    out.text_ = out.lines_->text();
    out.cut_measured_lines(base, options);
    // Read after the cut, so that the size is that of the lines as they now stand.
    out.size_ = QSizeF(std::ceil(out.lines_->width() * 4) / 4,
                       static_cast<double>(out.lines_->lines().size()) * out.line_height_);
    return out;
}

// A clamp or an ellipsis on measured lines: the last line kept is shaped to
// find where the text stops.
void ShapedText::cut_measured_lines(const ResolvedTextStyle& base, const Options& options) {
    const auto& lines = lines_->lines();
    std::size_t keep = 0;
    double room = 0;
    const double ellipsis_width = QFontMetricsF(font_for(base)).horizontalAdvance(text_chars::kEllipsis);
    if (options.max_lines > 0 && lines.size() > static_cast<std::size_t>(options.max_lines)) {
        keep = static_cast<std::size_t>(options.max_lines);
        room = options.wrap_width.value_or(lines[keep - 1].width) - ellipsis_width;
    } else if (options.ellipsis && options.clip_width && lines_->width() > *options.clip_width + 0.5) {
        // size_ is not set yet at this point, so the width comes from lines_. Unwrapped text that
        // is too wide keeps its first line only.
        keep = 1;
        room = *options.clip_width - ellipsis_width;
    } else {
        return;
    }
    const LineLayout::Line& last = lines[keep - 1];
    // Negative room counts as 0, and the cut then falls at the line's start. Without an ellipsis
    // the line keeps its full length, less trailing white space.
    int cut = options.ellipsis ? lines_->index_at(keep - 1, std::max(0.0, room)) : last.end;
    while (cut > last.start && text_[cut - 1].isSpace()) --cut;
    lines_->cut(keep, cut, options.ellipsis);
    // text_ is a separate member and has to be shortened at the same index as lines_, or the two
    // would disagree.
    text_ = text_.left(cut);
    if (options.ellipsis) text_ += text_chars::kEllipsis;
    truncated_ = true;
}

// Rows are joined with nothing between them, so the result reads as one string in row order.
QString ShapedText::drawn_text() const {
    QString out;
    for (int row = 0; row < row_count(); ++row) {
        if (lines_) {
            out += lines_->drawn_text(static_cast<std::size_t>(row));
        } else {
            const QTextLine line = layout_->lineAt(row);
            out += QStringView(text_).mid(line.textStart(), line.textLength());
        }
    }
    return out;
}

int ShapedText::row_count() const {
    if (lines_) return static_cast<int>(lines_->lines().size());
    return layout_ ? layout_->lineCount() : 0;
}

// The box hugs the glyphs' ascent and descent instead of filling the row, and leaves alignment
// out. A row out of range gives an empty rectangle.
QRectF ShapedText::row_glyph_box(int row) const {
    if (row < 0 || row >= row_count()) return {};
    const QTextLine line = lines_ ? lines_->shaped_line(static_cast<std::size_t>(row)) : layout_->lineAt(row);
    // Measured lines are set in their line box as the painter sets them.
    const double y = lines_ ? row * line_height_ + (line_height_ - line.height()) / 2 : line.y();
    return {line.x(), y, line.naturalTextWidth(), line.ascent() + line.descent()};
}

void ShapedText::paint(QPainter& painter, QPointF origin, double box_width, TextAlign align, const QRectF& visible) const {
    if (lines_) {
        const QRectF everything(origin, QSizeF(std::max(box_width, size_.width()), size_.height()));
        // An empty visible area means that no limit is known, so the whole text is passed instead.
        lines_->paint(painter, origin, box_width, align, line_height_, visible.isEmpty() ? everything : visible);
        return;
    }
    if (!layout_) return;
    const double factor = align == TextAlign::Center ? 0.5 : align == TextAlign::Right ? 1.0 : 0.0;
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        // A line of 120 centred in a box of 200 moves right by 40. A line wider than its box stays
        // at the left edge, so its beginning remains in view.
        const double dx = factor > 0 ? std::max(0.0, box_width - line.naturalTextWidth()) * factor : 0;
        line.draw(&painter, origin + QPointF(dx, 0));
    }
}

// Gives the top of the index's row, not of its glyphs. An index outside the text is moved to the
// nearest end.
QPointF ShapedText::position_for_index(int index) const {
    if (lines_) {
        index = std::clamp(index, 0, static_cast<int>(lines_->text().size()));
        const std::size_t line = lines_->line_of(index);
        return {lines_->cursor_x(line, index), static_cast<double>(line) * line_height_};
    }
    if (!layout_ || layout_->lineCount() == 0) return {};
    index = std::clamp(index, 0, static_cast<int>(text_.size()));
    QTextLine line = layout_->lineForTextPosition(index);
    if (!line.isValid()) line = layout_->lineAt(layout_->lineCount() - 1);
    return {line.cursorToX(index), line.lineNumber() * line_height_};
}

// The range is half open, and the row must lie in [0, row_count()), as it is not checked here.
std::pair<int, int> ShapedText::row_range(int row) const {
    if (lines_) {
        const LineLayout::Line& line = lines_->lines()[static_cast<std::size_t>(row)];
        return {line.start, line.end};
    }
    const QTextLine line = layout_->lineAt(row);
    return {line.textStart(), line.textStart() + line.textLength()};
}

double ShapedText::x_in_row(int row, int index) const {
    return lines_ ? lines_->cursor_x(static_cast<std::size_t>(row), index) : layout_->lineAt(row).cursorToX(index);
}

double ShapedText::row_width(int row) const {
    return lines_ ? lines_->shaped_line(static_cast<std::size_t>(row)).naturalTextWidth()
                  : layout_->lineAt(row).naturalTextWidth();
}

// Gives one full-height rectangle for each row the range touches. With "Hello " as [0, 6) and
// "world" as [6, 11), the range [3, 8) yields [3, 5) and [6, 8), the space at the break being left
// out.
std::vector<QRectF> ShapedText::range_rects(int begin, int end, double box_width, TextAlign align) const {
    std::vector<QRectF> rects;
    const int rows = row_count();
    if (begin >= end || rows == 0) return rects;
    const double factor = align == TextAlign::Center ? 0.5 : align == TextAlign::Right ? 1.0 : 0.0;
    // Measured texts can have very many rows, so the walk starts at the row of `begin`; a layout
    // starts at row 0 and skips rows before the range.
    int row = lines_ ? static_cast<int>(lines_->line_of(begin)) : 0;
    for (; row < rows; ++row) {
        const auto [start, stop] = row_range(row);
        if (start >= end) break;
        const int from = std::max(begin, start);
        int to = std::min(end, stop);
        // The space where a row breaks is not drawn.
        if (end > stop)
            while (to > from && to <= text_.size() && text_.at(to - 1).isSpace()) --to;
        if (from >= to) continue;
        const double dx = factor > 0 ? std::max(0.0, box_width - row_width(row)) * factor : 0;
        const double x0 = x_in_row(row, from), x1 = x_in_row(row, to);
        // In right-to-left text the later index lies further left, so the two ends are put in
        // order.
        rects.emplace_back(QPointF(dx + std::min(x0, x1), row * line_height_),
                           QPointF(dx + std::max(x0, x1), (row + 1) * line_height_));
    }
    return rects;
}

// The point is relative to the unaligned text. With rows of 20, a y of 45 falls in row 2; points
// above or below the text take the first or last row.
int ShapedText::index_for_position(QPointF point) const {
    if (lines_) {
        const auto last = static_cast<int>(lines_->lines().size()) - 1;
        const int row = std::clamp(static_cast<int>(std::floor(point.y() / line_height_)), 0, last);
        return lines_->index_at(static_cast<std::size_t>(row), point.x());
    }
    if (!layout_ || layout_->lineCount() == 0) return 0;
    const int row = std::clamp(static_cast<int>(std::floor(point.y() / line_height_)), 0, layout_->lineCount() - 1);
    return layout_->lineAt(row).xToCursor(point.x());
}

}  // namespace qui
