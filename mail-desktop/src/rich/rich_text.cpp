/*
 * Keeps formatting as runs whose positions follow from summing the lengths before them. Range
 * edits split the runs at both ends, change or replace the whole runs in between and then
 * normalise, while marks_in_range and format_at only read. marks_fit tests runs against a text and
 * relies on normalize_link to judge their links.
 */
#include "rich/rich_text.h"

#include <algorithm>
#include <utility>

#include "rich/link_normalize.h"

namespace quillery {

namespace {

bool is_char_boundary(std::string_view text, std::uint64_t offset) {
    // Offsets at or past the end are settled here, so the byte read below is always inside the
    // text. That read looks for UTF-8 continuation bytes: in "é" (C3 A9) offset 1 is no boundary.
    if (offset == 0 || offset >= text.size()) return offset <= text.size();
    return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

bool link_is_normalised(const std::string& link) {
    const auto normalised = normalize_link(link);
    return normalised && *normalised == link;
}

// Applies `change` to the formats of [start, end), splitting the runs at its
// ends; nothing when start >= end.
template <class Change>
void change_formats(RichText& text, std::size_t start, std::size_t end, Change&& change) {
    if (start >= end) return;
    // The start is split first, since the split at the later end inserts only behind `first` and
    // leaves that index valid. One run of 10 changed over [3, 7) becomes 3, 4 and 3, with `first`
    // 1 and `last` 2.
    const std::size_t first = text.split_runs_at(start);
    const std::size_t last = text.split_runs_at(end);
    for (std::size_t i = first; i < last; ++i) change(text.runs[i].format);
    text.normalize_marks();
}

}  // namespace

RichText RichText::plain(std::size_t length) { return single(length, SpanFormat{}); }

RichText RichText::single(std::size_t length, SpanFormat format) {
    RichText text;
    if (length > 0) text.runs.push_back(RichSpan{length, std::move(format)});
    return text;
}

std::uint64_t RichText::total_length() const {
    std::uint64_t total = 0;
    for (const RichSpan& run : runs) total += run.length;
    return total;
}

bool RichText::has_formatting() const {
    return std::any_of(runs.begin(), runs.end(), [](const RichSpan& run) { return run.format.is_formatted(); });
}

std::size_t RichText::split_runs_at(std::size_t offset) {
    std::uint64_t start = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (offset == start) return i;
        const std::uint64_t end = start + runs[i].length;
        if (offset < end) {
            // The tail takes its copy of the format before the insert, which may move the runs in
            // memory. Splitting a run of 10 at 4 leaves 4 and 6 and returns the index of the 6.
            RichSpan tail{end - offset, runs[i].format};
            runs[i].length = offset - start;
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start = end;
    }
    return runs.size();
}

void RichText::splice_marks(std::size_t start, std::size_t end, const RichText& replacement) {
    const std::uint64_t total = total_length();
    start = static_cast<std::size_t>(std::min<std::uint64_t>(start, total));
    end = static_cast<std::size_t>(std::min<std::uint64_t>(end, total));
    // A reversed range would make the split indexes cross.
    if (start > end) std::swap(start, end);
    const std::size_t first = split_runs_at(start);
    const std::size_t last = split_runs_at(end);
    // When start equals end, both splits give the same index, so nothing is erased and the
    // replacement is simply inserted there.
    const auto at = runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(first),
                               runs.begin() + static_cast<std::ptrdiff_t>(last));
    runs.insert(at, replacement.runs.begin(), replacement.runs.end());
    normalize_marks();
}

void RichText::normalize_marks() {
    std::vector<RichSpan> kept;
    kept.reserve(runs.size());
    for (RichSpan& run : runs) {
        if (run.length == 0) continue;
        // Comparing with the last kept run lets equal formats merge across a dropped empty one:
        // bold 2, plain 0, bold 3 becomes bold 5.
        if (!kept.empty() && kept.back().format == run.format) {
            kept.back().length += run.length;
        } else {
            kept.push_back(std::move(run));
        }
    }
    runs = std::move(kept);
}

RichText RichText::marks_in_range(std::size_t start, std::size_t end) const {
    RichText slice;
    if (start >= end) return slice;
    std::uint64_t run_start = 0;
    for (const RichSpan& run : runs) {
        const std::uint64_t run_end = run_start + run.length;
        // The overlap of the run with the range; runs of 5 and 5 cut to [3, 7) give 2 and 2. A run
        // outside the range has `from` at or past `to` and adds nothing.
        const std::uint64_t from = std::max<std::uint64_t>(run_start, start);
        const std::uint64_t to = std::min<std::uint64_t>(run_end, end);
        if (from < to) slice.runs.push_back(RichSpan{to - from, run.format});
        run_start = run_end;
    }
    slice.normalize_marks();
    return slice;
}

void RichText::set_mark(std::size_t start, std::size_t end, MarkKind kind, bool value) {
    change_formats(*this, start, end, [&](SpanFormat& format) { format.set_flag(kind, value); });
}

void RichText::set_link(std::size_t start, std::size_t end, const std::optional<std::string>& link) {
    change_formats(*this, start, end, [&](SpanFormat& format) { format.link = link; });
}

SpanFormat RichText::format_at(std::size_t offset) const {
    const RichSpan* left = nullptr;
    const RichSpan* right = nullptr;
    std::uint64_t start = 0;
    for (const RichSpan& run : runs) {
        const std::uint64_t end = start + run.length;
        // `left` holds the byte before the offset and `right` the byte after it; inside a run they
        // are the same run. With bold 3 then plain 2, offset 3 has bold on the left, so the caret
        // is bold.
        if (!left && start < offset && offset <= end) left = &run;
        if (!right && start <= offset && offset < end) right = &run;
        start = end;
    }
    const RichSpan* flags_from = left ? left : right;
    SpanFormat format = flags_from ? flags_from->format : SpanFormat{};
    // At either edge of a link one side lacks it, so the link is dropped. Two runs that differ in
    // flags but share an address still count as one link.
    const bool inside_one_link = left && right && left->format.link && right->format.link &&
                                 *left->format.link == *right->format.link;
    if (!inside_one_link) format.link.reset();
    return format;
}

bool marks_fit(const RichText& marks, std::string_view text) {
    if (marks.runs.empty()) return text.empty();
    std::uint64_t end = 0;
    for (const RichSpan& run : marks.runs) {
        // Compared by subtraction, so a huge stored length cannot overflow the sum. `end` never
        // passes the text size, so the difference cannot wrap either.
        if (run.length > text.size() - end) return false;
        end += run.length;
        if (!is_char_boundary(text, end)) return false;
        if (run.format.link && !link_is_normalised(*run.format.link)) return false;
    }
    return end == text.size();
}

}  // namespace quillery
