// The formatting of a rich text, kept apart from the text as a list of runs
// that lie over it end to end. All offsets and lengths count UTF-8 bytes of
// the text the runs belong to.
//
// Every changing operation ends normalised: no run of length 0, no two
// neighbours with equal formats, so the empty text has no runs. Runs that
// come from outside (a stored draft, the clipboard) are checked with
// `marks_fit` before they are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rich/span_format.h"

namespace quillery {

struct RichSpan {
    std::uint64_t length = 0;
    SpanFormat format;

    bool operator==(const RichSpan&) const = default;
};

struct RichText {
    std::vector<RichSpan> runs;

    bool operator==(const RichText&) const = default;

    // One run without format over a text of `length` bytes (none when 0).
    static RichText plain(std::size_t length);
    // One run of `length` bytes in `format` (none when 0).
    static RichText single(std::size_t length, SpanFormat format);

    bool empty() const { return runs.empty(); }
    // The sum of the run lengths.
    std::uint64_t total_length() const;
    // At least one run has a flag or a link.
    bool has_formatting() const;

    // Splits the run that strictly contains `offset`; the index of the run
    // that starts at `offset` afterwards (the run count at or past the end).
    // Leaves the list unnormalised.
    std::size_t split_runs_at(std::size_t offset);
    // Replaces the runs over [start, end) by `replacement` (the marks of an
    // inserted text); both ends are clamped to the total length, and a
    // reversed range is taken in order.
    void splice_marks(std::size_t start, std::size_t end, const RichText& replacement);
    // Drops runs of length 0 and merges neighbours with equal formats.
    void normalize_marks();
    // The formats of [start, end) as runs counted from 0; empty when
    // start >= end.
    RichText marks_in_range(std::size_t start, std::size_t end) const;
    // Sets one flag on [start, end); nothing when start >= end.
    void set_mark(std::size_t start, std::size_t end, MarkKind kind, bool value);
    // Gives every run of [start, end) the link (already normalised), or
    // removes their links when there is none; nothing when start >= end.
    void set_link(std::size_t start, std::size_t end, const std::optional<std::string>& link);
    // The format a caret at `offset` sees: the flags of the character before
    // it (of the first run at offset 0); a link only strictly inside one link.
    SpanFormat format_at(std::size_t offset) const;
};

// Whether runs not made by the operations above fit `text`: their lengths
// add up to its byte length, every inner run end falls on a character
// boundary, and every link is stored in its normalised form. Runs of length
// 0 and equal neighbours are accepted (callers normalise).
bool marks_fit(const RichText& marks, std::string_view text);

}  // namespace quillery
