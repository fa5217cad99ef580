#include "qui/text_analysis.h"

#include "qui/fingerprint.h"
#include "qui/text_caches.h"
#include "qui/text_chars.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qui {

using namespace text_chars;
using text_caches::AppCache;
using text_caches::RecentCache;

namespace {

// Texts longer than this are laid out in measured lines.
constexpr int kLongText = 2000;
// A stretch this long without white space or an ideograph may lack break
// opportunities, which Qt's line breaking pays for more than linearly.
constexpr int kLongStretch = 200;

struct AnalysisKey {
    std::uint64_t fingerprint;
    QString text;
    bool operator==(const AnalysisKey&) const = default;
};
struct AnalysisKeyHash {
    std::size_t operator()(const AnalysisKey& key) const { return static_cast<std::size_t>(key.fingerprint); }
};
using AnalysisCache = RecentCache<AnalysisKey, TextAnalysis, AnalysisKeyHash>;

}  // namespace

std::shared_ptr<const TextAnalysis> TextAnalysis::of(QString text) {
    auto out = std::make_shared<TextAnalysis>();
    text.replace(QChar('\n'), QChar::LineSeparator);
    out->text_ = std::move(text);
    const QString& t = out->text_;
    const int size = static_cast<int>(t.size());

    // Piles of marks on one base: past the limit, the rest of the pile is hidden.
    for (int i = 0, run = 0; i < size;) {
        const char32_t c = code_point_at(t, i);
        const int units = c >= 0x10000 ? 2 : 1;
        run = starts_cluster(t, i) ? 0 : run + 1;
        if (run > kMaxMarks) {
            if (!out->hidden_marks_.empty() && out->hidden_marks_.back().second == i) out->hidden_marks_.back().second = i + units;
            else out->hidden_marks_.emplace_back(i, i + units);
        }
        i += units;
    }

    const auto add_piece = [&](int start, int end, End kind) {
        bool shaped = false;
        for (int i = start; i < end && !shaped; ++i) shaped = needs_shaping(code_point_at(t, i));
        while (end - start > kMaxPiece) {
            int cut = start + kMaxPiece;
            while (cut > start && !starts_cluster(t, cut)) --cut;
            if (cut == start) {
                cut = start + kMaxPiece;
                while (cut < end && !starts_cluster(t, cut)) ++cut;
            }
            if (cut >= end) break;
            out->pieces_.push_back({cut, End::Cut, shaped});
            start = cut;
        }
        out->pieces_.push_back({end, kind, shaped});
    };
    // Every line separator ends a piece, whether or not the finder reports
    // the break after it: Qt's finder misses it after a number ("Total 12",
    // "30-118274", "12 "), and a line drawn with a separator inside it stops
    // there, losing the rest of its text.
    const auto add_pieces = [&](int start, int end) {
        for (int i = start; i < end - 1; ++i) {
            if (!is_separator(t[i])) continue;
            add_piece(start, i + 1, End::Hard);
            start = i + 1;
        }
        add_piece(start, end, is_separator(t[end - 1]) ? End::Hard : End::Soft);
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, t);
    int previous = 0;
    for (auto found = finder.toNextBoundary(); found != -1; found = finder.toNextBoundary()) {
        const auto boundary = static_cast<int>(found);
        if (boundary <= previous) continue;
        add_pieces(previous, boundary);
        previous = boundary;
    }
    if (previous < size) add_pieces(previous, size);
    return out;
}

bool TextAnalysis::is_hidden(int index) const {
    const auto after = std::upper_bound(hidden_marks_.begin(), hidden_marks_.end(), index,
                                        [](int i, const std::pair<int, int>& range) { return i < range.first; });
    return after != hidden_marks_.begin() && index < std::prev(after)->second;
}

int TextAnalysis::drawn_units(int from, int to) const {
    int units = to - from;
    auto range = std::upper_bound(hidden_marks_.begin(), hidden_marks_.end(), from,
                                  [](int i, const std::pair<int, int>& r) { return i < r.second; });
    for (; range != hidden_marks_.end() && range->first < to; ++range)
        units -= std::min(to, range->second) - std::max(from, range->first);
    return units;
}

std::shared_ptr<const TextAnalysis> cached_analysis(const QString& text) {
    AnalysisCache& cache = AppCache<AnalysisCache>::instance();
    AnalysisKey key{Fingerprint().add(text).value(), text};
    if (auto found = cache.find(key)) return found;
    auto analysis = TextAnalysis::of(text);
    cache.insert(key, analysis, static_cast<std::size_t>(text.size()) + 64);
    return analysis;
}

bool needs_measured_lines(const QString& text) {
    if (text.size() > kLongText) return true;
    int marks = 0, stretch = 0;
    for (const QChar c : text) {
        marks = is_mark(c.unicode()) ? marks + 1 : 0;
        const char16_t u = c.unicode();
        const bool opens = c.isSpace() || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7AF);
        stretch = opens ? 0 : stretch + 1;
        if (marks > TextAnalysis::kMaxMarks || stretch > kLongStretch) return true;
    }
    return false;
}

}  // namespace qui
