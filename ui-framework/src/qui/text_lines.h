// Text laid out in lines at a cost linear in its length. The text is cut
// once into pieces between its break opportunities (bounded in length, so a
// stretch without any is cut between its characters), the pieces are
// measured from cached advances of each font instead of being shaped, lines
// are broken from those widths, and a line is only shaped, with Qt, when it
// is drawn or hit: a screenful of lines costs the same in a text of any size.
#pragma once

#include "qui/style.h"
#include "qui/text_analysis.h"

#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

namespace qui {

struct TextRun;
class FontAdvances;

// The widths of a text's pieces in its fonts, independent of the wrapping
// width; kept for the texts drawn lately.
class MeasuredText {
public:
    static std::shared_ptr<const MeasuredText> of(std::shared_ptr<const TextAnalysis> analysis,
                                                  const ResolvedTextStyle& base, const std::vector<TextRun>& runs);

    const TextAnalysis& analysis() const { return *analysis_; }
    const std::shared_ptr<const TextAnalysis>& shared_analysis() const { return analysis_; }
    float advance(std::size_t piece) const { return advances_[piece]; }
    // The white space that ends the piece.
    float trailing(std::size_t piece) const { return trailing_[piece]; }
    // The advance of the character at `index` (0 inside a cluster).
    float char_advance(int index) const;

private:
    const FontAdvances& font_at(int index) const;

    std::shared_ptr<const TextAnalysis> analysis_;
    std::vector<float> advances_, trailing_;
    // The font of each stretch: (end, font), in order.
    std::vector<std::pair<int, std::shared_ptr<FontAdvances>>> fonts_;
};

// A text broken into lines at one width. Lines are shaped when drawn or hit
// and kept for the frames to come.
class LineLayout {
public:
    struct Line {
        int start = 0, end = 0;  // UTF-16 range, a final separator included
        float width = 0;         // without the white space that ends it
    };

    // `wrap_width` unset: one line per source line. `runs` refine `base` for
    // drawing; their fonts are those `measured` was made with.
    static std::shared_ptr<LineLayout> lay_out(std::shared_ptr<const MeasuredText> measured, const ResolvedTextStyle& base,
                                               std::vector<TextRun> runs, std::optional<double> wrap_width);

    const std::vector<Line>& lines() const { return lines_; }
    const QString& text() const { return measured_->analysis().text(); }
    double width() const;
    // Keeps the first `count` lines; the last ends at `end`, then an
    // ellipsis when asked for.
    void cut(std::size_t count, int end, bool ellipsis);

    // Draws the lines that meet `visible` (the painter's coordinates); the
    // others are not shaped.
    void paint(QPainter& painter, QPointF origin, double box_width, TextAlign align, double line_height,
               const QRectF& visible) const;
    double cursor_x(std::size_t line, int index) const;
    int index_at(std::size_t line, double x) const;
    std::size_t line_of(int index) const;
    // The line as Qt shapes it, for measuring a cut exactly.
    QTextLine shaped_line(std::size_t line) const;
    // The characters the shaped line draws (hidden marks left out).
    QString drawn_text(std::size_t line) const;
    // Lines shaped so far and kept.
    std::size_t shaped_line_count() const { return shaped_.size(); }

private:
    struct Shaped {
        std::shared_ptr<QTextLayout> layout;
        // Source units left out of the drawn text: (drawn index, units left out before it).
        std::vector<std::pair<int, int>> gaps;
    };
    const Shaped& shaped(std::size_t line) const;
    void append_runs(std::vector<TextRun>& out, int from, int to) const;
    int to_source(const Shaped& shape, std::size_t line, int drawn) const;
    int to_drawn(const Shaped& shape, std::size_t line, int source) const;

    std::shared_ptr<const MeasuredText> measured_;
    ResolvedTextStyle base_;
    std::vector<TextRun> runs_;
    std::vector<int> run_ends_;
    std::optional<double> wrap_width_;
    std::vector<Line> lines_;
    bool ellipsis_ = false;
    mutable std::unordered_map<std::size_t, Shaped> shaped_;
};

// Formats of runs over `text` (runs in UTF-16 lengths from its start).
QList<QTextLayout::FormatRange> text_formats(const QString& text, const ResolvedTextStyle& base,
                                             const std::vector<TextRun>& runs);

}  // namespace qui
