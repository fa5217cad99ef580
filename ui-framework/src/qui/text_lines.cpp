/*
 * Breaks an analysed text into lines from cached character and word widths, and has Qt shape a
 * line when it is cut, drawn, hit or asked for its text or caret. MeasuredText::of turns the runs
 * into font stretches and gives every piece an advance and a trailing white space width, which
 * LineBreaker then adds up against the wrap width. LineLayout keeps the resulting ranges and
 * shapes them on demand into a bounded cache that its const methods share. Hidden marks are left
 * out of what is shaped, so caret and hit positions are translated between source and drawn
 * indices through each line's gaps. The caches of fonts and of measured texts live in AppCache
 * instances, so layouts share them.
 */
#include "qui/text_lines.h"

#include "qui/fingerprint.h"
#include "qui/text_caches.h"
#include "qui/text_chars.h"
#include "qui/text_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

namespace qui {

using namespace text_chars;
using text_caches::AppCache;
using text_caches::RecentCache;

namespace {

// Lines hold at most this many UTF-16 units, so that shaping one stays cheap
// even where nothing in the text gives the line a width.
constexpr int kMaxLineUnits = 4096;
// A tab is measured as the distance between Qt's default tab stops.
constexpr float kTabAdvance = 80;
// Lines above and below the visible part shaped in advance of scrolling.
constexpr int kLinesAhead = 8;

}  // namespace

// ---- advances of one font ----

class FontAdvances {
public:
    explicit FontAdvances(const QFont& font) : metrics_(font) {}

    // A width is looked up by code point: U+4E2D uses page 0x4E, slot 0x2D. Pages are allocated on
    // first use, and code points from 0x10000 up go to a hash map instead.
    float of(char32_t c) {
        if (c == '\t') return kTabAdvance;
        if (c < 0x10000) {
            auto& page = pages_[c >> 8];
            if (!page) {
                page = std::make_unique<std::array<float, 256>>();
                // NaN marks a slot not measured yet; 0 could not, since it is the real width of a
                // zero-width character.
                page->fill(std::numeric_limits<float>::quiet_NaN());
            }
            float& slot = (*page)[c & 0xFF];
            if (std::isnan(slot)) slot = measure(c);
            return slot;
        }
        const auto found = astral_.find(c);
        if (found != astral_.end()) return found->second;
        return astral_[c] = measure(c);
    }

    // The shaped width of a stretch of one font.
    float shaped(const QString& stretch) {
        if (const auto found = shaped_.constFind(stretch); found != shaped_.constEnd()) return *found;
        // The whole cache is dropped at 8192 stretches, which bounds its memory without tracking
        // which entries are in use.
        if (shaped_.size() >= 8192) shaped_.clear();
        const auto width = static_cast<float>(metrics_.horizontalAdvance(stretch));
        shaped_.insert(stretch, width);
        return width;
    }

private:
    // The character is measured alone, so kerning and joining with its neighbours are not in the
    // result; pieces that need those go through shaped().
    float measure(char32_t c) const {
        if (is_zero_width(c)) return 0;
        return static_cast<float>(metrics_.horizontalAdvance(QString::fromUcs4(&c, 1)));
    }

    QFontMetricsF metrics_;
    std::array<std::unique_ptr<std::array<float, 256>>, 256> pages_;
    std::unordered_map<char32_t, float> astral_;
    QHash<QString, float> shaped_;
};

namespace {

// The font a run is drawn in, as font_for makes it.
struct FontKey {
    QString family;
    int pixel_size;
    int weight;
    bool italic;
    bool operator==(const FontKey&) const = default;
};

// Values the run leaves unset come from the base. The size is rounded to whole pixels and kept at
// 1 or more, so 13.6 becomes 14 and 0.3 becomes 1; two sizes that round alike share one font.
FontKey font_key(const ResolvedTextStyle& base, const TextStyle& run) {
    const double size = run.font_size.value_or(base.font_size);
    return {run.font_family.value_or(base.font_family), std::max(1, static_cast<int>(std::lround(size))),
            std::clamp(run.font_weight.value_or(base.font_weight), 1, 1000), run.italic.value_or(base.italic)};
}

QFont font_of(const FontKey& key) {
    QFont font;
    // An empty family leaves the default font's family in place.
    if (!key.family.isEmpty()) font.setFamilies({key.family});
    font.setPixelSize(key.pixel_size);
    font.setWeight(static_cast<QFont::Weight>(key.weight));
    font.setItalic(key.italic);
    return font;
}

struct FontKeyHash {
    std::size_t operator()(const FontKey& key) const {
        return qHash(key.family) ^ (static_cast<std::size_t>(key.pixel_size) << 1) ^
               (static_cast<std::size_t>(key.weight) << 12) ^ (key.italic ? 0x9e3779b9u : 0u);
    }
};

using FontRegistry = std::unordered_map<FontKey, std::shared_ptr<FontAdvances>, FontKeyHash>;

std::shared_ptr<FontAdvances> advances_for(const FontKey& key) {
    auto& slot = AppCache<FontRegistry>::instance()[key];
    // The first request for a font creates its advances. They are held by shared_ptr, so a
    // MeasuredText keeps using the same object and the widths it gathers serve other texts too.
    if (!slot) slot = std::make_shared<FontAdvances>(font_of(key));
    return slot;
}

struct MeasureKey {
    // Compared by address, not by content: equal texts analysed separately have separate entries.
    const TextAnalysis* analysis;
    std::uint64_t fonts;
    bool operator==(const MeasureKey&) const = default;
};
struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& key) const {
        return std::hash<const void*>()(key.analysis) ^ static_cast<std::size_t>(key.fonts);
    }
};
using MeasureCache = RecentCache<MeasureKey, MeasuredText, MeasureKeyHash>;

}  // namespace

// ---- measure ----

std::shared_ptr<const MeasuredText> MeasuredText::of(std::shared_ptr<const TextAnalysis> analysis,
                                                     const ResolvedTextStyle& base, const std::vector<TextRun>& runs) {
    // Font stretches as (exclusive end, font), in text order. The last end equals the text's size,
    // which is what stops the `++font` loops further down.
    std::vector<std::pair<int, FontKey>> fonts;
    const int size = static_cast<int>(analysis->text().size());
    // Neighbours with the same font are merged. Runs of 5 and 3 units that differ only in colour
    // give one stretch ending at 8, and so share a cache entry with the unstyled text.
    const auto add = [&fonts](int end, FontKey key) {
        if (!fonts.empty() && fonts.back().second == key) fonts.back().first = end;
        else fonts.emplace_back(end, std::move(key));
    };
    int offset = 0;
    for (const TextRun& run : runs) {
        if (offset >= size) break;
        // Negative lengths count as zero and a run that reaches past the text is clipped to it.
        const int end = std::min(size, offset + std::max(0, run.length));
        if (end == offset) continue;
        add(end, font_key(base, run.style));
        offset = end;
    }
    // Text after the last run takes the base font. An empty text gets a stretch as well, so
    // `fonts_` is never empty and font_at can fall back on its last entry.
    if (offset < size || fonts.empty()) add(size, font_key(base, {}));
    Fingerprint key;
    for (const auto& [end, font] : fonts) key.add(end).add(font.family).add(font.pixel_size).add(font.weight).add(font.italic);
    MeasureCache& cache = AppCache<MeasureCache>::instance();
    const MeasureKey cache_key{analysis.get(), key.value()};
    if (auto found = cache.find(cache_key); found && found->shared_analysis() == analysis) return found;

    auto out = std::make_shared<MeasuredText>();
    out->analysis_ = std::move(analysis);
    for (const auto& [end, font] : fonts) out->fonts_.emplace_back(end, advances_for(font));
    const TextAnalysis& a = *out->analysis_;
    const QString& text = a.text();
    const auto& pieces = a.pieces();
    out->advances_.resize(pieces.size());
    out->trailing_.resize(pieces.size());
    // `font` and `next_hidden` only move forward, across all pieces, which keeps the whole pass
    // linear in the text's length.
    std::size_t font = 0;
    const auto& hidden = a.hidden_marks();
    std::size_t next_hidden = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const int start = a.piece_start(p), end = pieces[p].end;
        float advance = 0, trailing = 0;
        if (pieces[p].shaped) {
            // Shaped in stretches of one font, hidden marks left out.
            for (int at = start; at < end;) {
                while (out->fonts_[font].first <= at) ++font;
                // A font change inside the piece splits it, since one call to shaped() measures in
                // a single font.
                const int stop = std::min(end, out->fonts_[font].first);
                QString stretch;
                for (int i = at; i < stop; ++i)
                    if (!a.is_hidden(i)) stretch += text[i];
                advance += out->fonts_[font].second->shaped(stretch);
                at = stop;
            }
            // The white space at the end is measured again, character by character, because
            // shaped() gives only one total for the stretch. `font` still points at the piece's
            // last stretch here.
            for (int i = end; i > start && is_breaking_white_space(text[i - 1]); --i)
                trailing += out->fonts_[font].second->of(text[i - 1].unicode());
        } else {
            for (int i = start; i < end; ++i) {
                while (out->fonts_[font].first <= i) ++font;
                while (next_hidden < hidden.size() && hidden[next_hidden].second <= i) ++next_hidden;
                // Skipping a hidden mark leaves `trailing` untouched, so a mark among the final
                // spaces does not make them count as content.
                if (next_hidden < hidden.size() && hidden[next_hidden].first <= i) continue;
                const QChar c = text[i];
                // A surrogate pair is measured once, at its high half, where code_point_at reads
                // the whole character.
                if (c.isLowSurrogate() && i > start && text[i - 1].isHighSurrogate()) continue;
                const float width = out->fonts_[font].second->of(code_point_at(text, i));
                advance += width;
                // Any character that is not breaking white space starts the count again. Widths 8,
                // 8, 4, 4 for two letters and two spaces give an advance of 24 and a trailing
                // width of 8.
                trailing = is_breaking_white_space(c) ? trailing + width : 0;
            }
        }
        out->advances_[p] = advance;
        out->trailing_[p] = trailing;
    }
    cache.insert(cache_key, out, static_cast<std::size_t>(pieces.size()) * 2 + 64);
    return out;
}

// Finds the first stretch whose end lies beyond `index`. With ends 5 and 8, index 4 is in the
// first stretch and 5 in the second; an index at or past the last end gets the last font.
const FontAdvances& MeasuredText::font_at(int index) const {
    const auto found = std::upper_bound(fonts_.begin(), fonts_.end(), index,
                                        [](int i, const auto& stretch) { return i < stretch.first; });
    return *(found == fonts_.end() ? fonts_.back() : *found).second;
}

float MeasuredText::char_advance(int index) const {
    const QString& text = analysis_->text();
    if (analysis_->is_hidden(index)) return 0;
    if (text[index].isLowSurrogate() && index > 0 && text[index - 1].isHighSurrogate()) return 0;
    // The cast is needed because of() fills its width cache on a miss, even though nothing visible
    // to the caller changes.
    return const_cast<FontAdvances&>(font_at(index)).of(code_point_at(text, index));
}

// ---- line breaking ----

namespace {

// Greedy breaking over measured pieces: at a break opportunity first; a word
// wider than the line starts a line of its own and is cut where it no
// longer fits.
class LineBreaker {
public:
    // Half a unit of slack keeps rounding in the summed widths from breaking a line that just
    // fits. Without a wrap width the limit is infinite, so lines end at hard breaks or at
    // kMaxLineUnits.
    LineBreaker(const MeasuredText& measured, std::optional<double> wrap_width)
        : m_(measured), a_(measured.analysis()), limit_(wrap_width ? *wrap_width + 0.5 : std::numeric_limits<double>::infinity()) {}

    std::vector<LineLayout::Line> run() {
        const auto& pieces = a_.pieces();
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const int start = a_.piece_start(p);
            // The word's trailing space may hang past the edge. At x 60 with a limit of 100.5, a
            // word of advance 44 with 4 trailing ends at 100 and stays; with advance 45 it would
            // end at 101 and starts a new line. Testing `start > line_start_` avoids putting an
            // empty line before a word that is too wide for any line.
            if (starts_word(p) && start > line_start_ && x_ + word_width(p) > limit_) end_line(start);
            // Still too wide after the chance of a new line, so the piece itself has to be cut.
            if (x_ + m_.advance(p) - m_.trailing(p) > limit_) cut_piece(p);
            else take(m_.advance(p), m_.trailing(p));
            if (pieces[p].kind == TextAnalysis::End::Hard) end_line(pieces[p].end);
            else if (a_.drawn_units(line_start_, pieces[p].end) >= kMaxLineUnits) end_line(pieces[p].end);
        }
        const int size = static_cast<int>(a_.text().size());
        // Closes the unfinished last line. An empty text still gets one line, and a text whose
        // last piece ends Hard gets an empty line after it, such as [0, 2) then [2, 2), where the
        // caret can stand.
        if (line_start_ < size || lines_.empty() || pieces.back().kind == TextAnalysis::End::Hard) end_line(size);
        return std::move(lines_);
    }

private:
    // A piece that ends in Cut stops inside a word, so the one after it continues that word and
    // offers no break opportunity.
    bool starts_word(std::size_t p) const { return p == 0 || a_.pieces()[p - 1].kind != TextAnalysis::End::Cut; }

    // The width of the word that starts at piece p, without its trailing space.
    double word_width(std::size_t p) const {
        double width = 0;
        const auto& pieces = a_.pieces();
        for (; p < pieces.size(); ++p) {
            width += m_.advance(p);
            if (pieces[p].kind != TextAnalysis::End::Cut) return width - m_.trailing(p);
            // Past the limit the exact width no longer matters, so a very long word is not summed
            // to its end.
            if (width > limit_) return width;
        }
        return width;
    }

    // `x_` includes the trailing space, since the next word starts after it; `content_` leaves it
    // out and becomes the line's width.
    void take(double advance, double trailing) {
        x_ += advance;
        content_ = x_ - trailing;
    }

    // A piece of a word wider than the line: lines end where it no longer fits.
    void cut_piece(std::size_t p) {
        const QString& text = a_.text();
        const int end = a_.pieces()[p].end;
        double trailing = 0;
        for (int i = a_.piece_start(p); i < end;) {
            // Advances by whole clusters, so a combining sequence is never split between two
            // lines.
            int next = i + 1;
            while (next < end && !starts_cluster(text, next)) ++next;
            double width = 0;
            for (int k = i; k < next; ++k) width += m_.char_advance(k);
            const bool space = is_breaking_white_space(text[i]);
            // Spaces never open a new line, and `i > line_start_` puts at least one cluster on
            // each line, so a limit narrower than a character still makes progress. With a limit
            // of 20.5 and characters 8 wide, two fit (16) and the third (24) starts the next line.
            if (!space && x_ + width > limit_ && i > line_start_) end_line(i);
            x_ += width;
            trailing = space ? trailing + width : 0;
            content_ = x_ - trailing;
            i = next;
        }
    }

    // Each line starts where the one before ended, so the lines cover the text without gaps;
    // line_of depends on that order. The width is held at 0 or more because trailing space is
    // measured apart from the shaped advance and may exceed it.
    void end_line(int end) {
        lines_.push_back({line_start_, end, static_cast<float>(std::max(0.0, content_))});
        line_start_ = end;
        x_ = content_ = 0;
    }

    const MeasuredText& m_;
    const TextAnalysis& a_;
    const double limit_;
    std::vector<LineLayout::Line> lines_;
    int line_start_ = 0;
    double x_ = 0, content_ = 0;
};

}  // namespace

std::shared_ptr<LineLayout> LineLayout::lay_out(std::shared_ptr<const MeasuredText> measured, const ResolvedTextStyle& base,
                                                std::vector<TextRun> runs, std::optional<double> wrap_width) {
    auto out = std::make_shared<LineLayout>();
    // Has to come before the move below, which leaves `measured` null.
    out->lines_ = LineBreaker(*measured, wrap_width).run();
    out->measured_ = std::move(measured);
    out->base_ = base;
    out->runs_ = std::move(runs);
    int end = 0;
    // Running ends, 3 and 7 for lengths 3 and 4, let append_runs find a run by binary search.
    // Negative lengths count as zero, as in MeasuredText::of.
    for (const TextRun& run : out->runs_) out->run_ends_.push_back(end += std::max(0, run.length));
    out->wrap_width_ = wrap_width;
    return out;
}

double LineLayout::width() const {
    double width = 0;
    for (const Line& line : lines_) width = std::max(width, static_cast<double>(line.width));
    return width;
}

// Shortens the layout but cannot extend it: `count` is capped at the lines there are, and `end` is
// held within the last line kept.
void LineLayout::cut(std::size_t count, int end, bool ellipsis) {
    lines_.resize(std::min(count, lines_.size()));
    if (lines_.empty()) return;
    Line& last = lines_.back();
    last.end = std::clamp(end, last.start, last.end);
    ellipsis_ = ellipsis;
    // The line's end and ellipsis have changed, so a shaping made earlier is stale and must go
    // before the line is shaped again. The width then comes from Qt and takes in the ellipsis.
    shaped_.erase(lines_.size() - 1);
    const QTextLine shaped_last = shaped_line(lines_.size() - 1);
    last.width = static_cast<float>(shaped_last.naturalTextWidth());
}

// ---- shaping the lines drawn ----

// The runs over [from, to) of the source, appended to `out`.
void LineLayout::append_runs(std::vector<TextRun>& out, int from, int to) const {
    // The first run ending after `from`. With ends 3 and 7, the range [2, 5) gives lengths 1 and
    // 2, each with its run's style.
    auto run = std::upper_bound(run_ends_.begin(), run_ends_.end(), from);
    for (int at = from; at < to;) {
        if (run == run_ends_.end()) {
            // Beyond the last run an empty style is used, which leaves the base as it is.
            out.push_back({to - at, TextStyle{}});
            return;
        }
        const int stop = std::min(to, *run);
        out.push_back({stop - at, runs_[static_cast<std::size_t>(run - run_ends_.begin())].style});
        at = stop;
        ++run;
    }
}

const LineLayout::Shaped& LineLayout::shaped(std::size_t index) const {
    if (const auto found = shaped_.find(index); found != shaped_.end()) return found->second;
    // Clearing the map destroys the layouts in it. A reference from shaped(), or a QTextLine from
    // shaped_line(), must therefore not be kept across a call that may shape another line.
    if (shaped_.size() >= 512) shaped_.clear();
    const Line& line = lines_[index];
    const TextAnalysis& a = measured_->analysis();
    const QString& text = a.text();
    int end = line.end;
    // The separator belongs to the line's range but is not drawn.
    if (end > line.start && is_separator(text[end - 1])) --end;

    // The line without its hidden marks, and where they were left out.
    Shaped out;
    QString drawn;
    std::vector<TextRun> runs;
    int left_out = 0;
    for (int at = line.start; at < end;) {
        int stop = at;
        while (stop < end && !a.is_hidden(stop)) ++stop;
        drawn += QStringView(text).mid(at, stop - at);
        append_runs(runs, at, stop);
        at = stop;
        while (stop < end && a.is_hidden(stop)) ++stop;
        if (stop > at) {
            left_out += stop - at;
            // The units are cumulative. Two letters, two hidden units and two more letters draw as
            // four characters with the gap (2, 2); to_source and to_drawn both rely on this form.
            out.gaps.emplace_back(static_cast<int>(drawn.size()), left_out);
        }
        at = stop;
    }
    if (ellipsis_ && index + 1 == lines_.size()) {
        drawn += text_chars::kEllipsis;
        // The last run grows by one unit so that the ellipsis takes the style of the text it
        // follows.
        if (!runs.empty()) runs.back().length += 1;
    }
    out.layout = std::make_shared<QTextLayout>(drawn, font_for(base_));
    out.layout->setFormats(text_formats(drawn, base_, runs));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    out.layout->setTextOption(option);
    out.layout->beginLayout();
    if (QTextLine shaped_line = out.layout->createLine(); shaped_line.isValid()) shaped_line.setLineWidth(1e7);
    out.layout->endLayout();
    return shaped_.emplace(index, std::move(out)).first->second;
}

QTextLine LineLayout::shaped_line(std::size_t line) const { return shaped(line).layout->lineAt(0); }

QString LineLayout::drawn_text(std::size_t line) const {
    const Shaped& shape = shaped(line);
    const QTextLine drawn = shape.layout->lineAt(0);
    return shape.layout->text().mid(drawn.textStart(), drawn.textLength());
}

// Adds back the units hidden before `drawn`. With the gap (2, 2), drawn index 1 maps to offset 1
// and drawn index 2 to offset 4, after the hidden marks. The result is capped at the line's end,
// which also covers positions after an ellipsis.
int LineLayout::to_source(const Shaped& shape, std::size_t line, int drawn) const {
    int left_out = 0;
    for (const auto& [at, units] : shape.gaps) {
        if (at > drawn) break;
        left_out = units;
    }
    return std::min(lines_[line].start + drawn + left_out, lines_[line].end);
}

// The inverse of to_source, except that a position within a hidden stretch collapses to the point
// where it was left out. With the gap (2, 2), offset 3 gives 2 and offset 5 gives 3.
int LineLayout::to_drawn(const Shaped& shape, std::size_t line, int source) const {
    const int relative = std::max(0, source - lines_[line].start);
    int before = 0;
    for (const auto& [at, units] : shape.gaps) {
        // A gap starts at source offset `at + before` and ends at `at + units`, because `units`
        // already includes the gaps before it.
        if (relative < at + before) break;
        if (relative < at + units) return at;  // inside a hidden stretch
        before = units;
    }
    return relative - before;
}

void LineLayout::paint(QPainter& painter, QPointF origin, double box_width, TextAlign align, double line_height,
                       const QRectF& visible) const {
    if (lines_.empty() || line_height <= 0) return;
    const double factor = align == TextAlign::Center ? 0.5 : align == TextAlign::Right ? 1.0 : 0.0;
    const auto row_at = [&](double y) { return static_cast<long long>(std::floor((y - origin.y()) / line_height)); };
    const long long last_row = static_cast<long long>(lines_.size()) - 1;
    // With rows 20 tall from y 0 and a visible part from 100 to 300, rows 5 to 15 meet it; the
    // margin of 8 widens that to 0 to 23 after clamping.
    const long long first = std::clamp(row_at(visible.top()) - kLinesAhead, 0LL, last_row);
    const long long last = std::clamp(row_at(visible.bottom()) + kLinesAhead, 0LL, last_row);
    for (long long row = first; row <= last; ++row) {
        const QTextLine line = shaped_line(static_cast<std::size_t>(row));
        const double natural = line.naturalTextWidth();
        // Centres the shaped line in its row, whatever height its fonts give it.
        const double y = origin.y() + static_cast<double>(row) * line_height + (line_height - line.height()) / 2;
        // A wrapped line measured narrower than it shapes is drawn a little narrower, never past its box.
        if (wrap_width_ && natural > *wrap_width_ + 0.5) {
            painter.save();
            painter.translate(origin.x(), y);
            painter.scale(*wrap_width_ / natural, 1);
            line.draw(&painter, QPointF(0, 0));
            painter.restore();
            continue;
        }
        // A line wider than the box stays at its left edge. With 200 in a box of 300, centring
        // moves it by 50 and right alignment by 100.
        const double dx = factor > 0 ? std::max(0.0, box_width - natural) * factor : 0;
        line.draw(&painter, QPointF(origin.x() + dx, y));
    }
}

std::size_t LineLayout::line_of(int index) const {
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), index,
                                        [](int i, const Line& line) { return i < line.start; });
    return after == lines_.begin() ? 0 : static_cast<std::size_t>(after - lines_.begin() - 1);
}

// The x is measured from the line's own left edge, before the alignment or narrowing that paint
// applies.
double LineLayout::cursor_x(std::size_t line, int index) const {
    const Shaped& shape = shaped(line);
    return shape.layout->lineAt(0).cursorToX(to_drawn(shape, line, index));
}

int LineLayout::index_at(std::size_t line, double x) const {
    const Shaped& shape = shaped(line);
    return to_source(shape, line, shape.layout->lineAt(0).xToCursor(x));
}

// ---- formats ----

namespace {

// Sets just the properties the run specifies, so the others keep coming from the layout's font.
void apply_to_format(QTextCharFormat& format, const TextStyle& s) {
    if (s.color) format.setForeground(s.color->to_qcolor());
    if (s.font_weight) format.setFontWeight(*s.font_weight);
    if (s.italic) format.setFontItalic(*s.italic);
    if (s.underline) format.setFontUnderline(*s.underline);
    if (s.strikethrough) format.setFontStrikeOut(*s.strikethrough);
    if (s.background) format.setBackground(s.background->to_qcolor());
    if (s.font_family) format.setFontFamilies({*s.font_family});
    if (s.font_size) {
        QFont font;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(*s.font_size))));
        // FontPropertiesSpecifiedOnly copies the pixel size alone; copying every property of this
        // fresh QFont would overwrite the weight, italic and family set above. The rounding
        // matches font_key, so text is drawn at the size it was measured in.
        format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    }
}

}  // namespace

QList<QTextLayout::FormatRange> text_formats(const QString& text, const ResolvedTextStyle& base,
                                             const std::vector<TextRun>& runs) {
    QList<QTextLayout::FormatRange> out;
    if (base.background || base.underline || base.strikethrough) {
        QTextCharFormat format;
        if (base.background) format.setBackground(base.background->to_qcolor());
        format.setFontUnderline(base.underline);
        format.setFontStrikeOut(base.strikethrough);
        // Covers the whole text and goes in before the runs' formats, which overlap it and refine
        // it.
        out.push_back({0, static_cast<int>(text.size()), format});
    }
    int start = 0;
    for (const auto& run : runs) {
        // Lengths are cut to what is left of the text: runs of 6 and 8 over 10 units become 6 and
        // 4. `start` therefore never passes the size, which keeps the upper bound of the clamp
        // from going below zero.
        const int length = std::clamp(run.length, 0, static_cast<int>(text.size()) - start);
        if (length > 0) {
            QTextCharFormat format;
            apply_to_format(format, run.style);
            out.push_back({start, length, format});
        }
        start += length;
        if (start >= text.size()) break;
    }
    return out;
}

}  // namespace qui
