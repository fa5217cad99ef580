#pragma once

#include "qui/style.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QTextLayout;
class QFont;

namespace qui {

class LineLayout;
class TextAnalysis;

// A styled stretch of text: `length` UTF-16 units whose style refines the
// text's own style.
struct TextRun {
    int length = 0;
    TextStyle style;
};

QFont font_for(const ResolvedTextStyle& style);

// Text shaped with QTextLayout: runs, wrapping at a width, a line clamp and
// an ellipsis for text cut short. Line boxes are `line_height` tall. Long
// texts, and texts Qt would lay out in more than linear time, are broken
// into lines from measured widths and shaped a line at a time as drawn
// (text_lines.h).
class ShapedText {
public:
    struct Options {
        std::optional<double> wrap_width;  // unset: one row per source line
        int max_lines = 0;                 // 0: no limit
        bool ellipsis = false;             // cut text ends with "…"
        std::optional<double> clip_width;  // width an ellipsis must fit in
        bool measured_lines = false;       // measured lines whatever the text
    };

    static ShapedText shape(const QString& text, const ResolvedTextStyle& base, const std::vector<TextRun>& runs,
                            const Options& options);
    // A text analysed beforehand, in measured lines.
    static ShapedText shape(std::shared_ptr<const TextAnalysis> analysis, const ResolvedTextStyle& base,
                            std::vector<TextRun> runs, const Options& options);

    QSizeF size() const { return size_; }
    int row_count() const;
    double line_height() const { return line_height_; }
    // The text actually drawn (it ends with "…" when it was cut).
    const QString& display_text() const { return text_; }
    bool truncated() const { return truncated_; }
    // What the rows draw, row after row, as Qt shapes them: beside the text
    // laid out, it shows whether any of it fails to reach the screen.
    QString drawn_text() const;
    // Where row `row` draws its glyphs, from their ascent to their descent and
    // as wide as its text, relative to the origin of a left-aligned paint.
    QRectF row_glyph_box(int row) const;
    // Only the lines that meet `visible` (the painter's coordinates; all of
    // them when it is empty) need to be drawn.
    void paint(QPainter& painter, QPointF origin, double box_width, TextAlign align, const QRectF& visible = {}) const;
    // Position of the caret before UTF-16 index `index`, relative to the origin.
    QPointF position_for_index(int index) const;
    int index_for_position(QPointF point) const;
    // Where the UTF-16 range [begin, end) is drawn: one box per row it
    // reaches, the row's full height, relative to the origin of a paint in a
    // box `box_width` wide with that alignment.
    std::vector<QRectF> range_rects(int begin, int end, double box_width, TextAlign align) const;

private:
    // The UTF-16 range row `row` shows, and the caret's x before `index` in it.
    std::pair<int, int> row_range(int row) const;
    double x_in_row(int row, int index) const;
    double row_width(int row) const;
    void lay_out(double wrap_width, bool wrap);
    void cut_measured_lines(const ResolvedTextStyle& base, const Options& options);

    std::shared_ptr<QTextLayout> layout_;
    std::shared_ptr<LineLayout> lines_;
    QString text_;
    QSizeF size_;
    double line_height_ = 0;
    bool truncated_ = false;
};

}  // namespace qui
