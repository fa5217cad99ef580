/*
 * Checks the run list itself: splitting, splicing, setting flags and links, cutting out a range,
 * and asking for the format at a position. Offsets and lengths count bytes. After splice_marks,
 * set_mark and set_link the runs must be normalised, with no zero length and no equal neighbours,
 * while split_runs_at may leave equal neighbours behind. Small cases fix the edge behaviour, and a
 * long seeded test compares random edits with a list that holds one format per byte.
 */
#include "rich/rich_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rich_fixtures.h"

namespace quillery {
namespace {

const std::string link = "https://example.com";

TEST(RichText, SplitAtARunEdgeChangesNothing) {
    struct Case {
        std::size_t offset;
        std::size_t index;
    };
    // The result is the index of the run that starts at the offset, or the number of runs at the
    // end. Offset 9 lies past the 7 bytes and acts like the end.
    for (const Case c : {Case{0, 0}, Case{3, 1}, Case{7, 2}, Case{9, 2}}) {
        RichText marks{{run(3), run(4, "b")}};
        EXPECT_EQ(marks.split_runs_at(c.offset), c.index) << c.offset;
        EXPECT_EQ(marks, (RichText{{run(3), run(4, "b")}})) << c.offset;
    }
}

TEST(RichText, SplitInsideARunCopiesItsFormat) {
    RichText marks{{run(3), run(4, "b", link)}};
    // Offset 5 is two bytes into the bold run, so 4 becomes 2 + 2 and the result is the index of
    // the right half. The halves stay unmerged, since the caller needs an edge there.
    EXPECT_EQ(marks.split_runs_at(5), 2u);
    EXPECT_EQ(marks, (RichText{{run(3), run(2, "b", link), run(2, "b", link)}}));
}

TEST(RichText, SpliceKeepsLengthsAddingUpAndMergesEqualNeighbours) {
    struct Case {
        const char* name;
        // Bytes from start up to, but not including, end are replaced. In the clamped case 7 to 40
        // removes only byte 7, so the last run becomes 2 - 1 + 3 = 4. In the reversed case 6 and 2
        // delete the bold run, and the plain neighbours merge into 4.
        std::size_t start, end;
        RichText inserted;
        RichText expected;
    };
    // Before each splice: "ab" plain, "cdef" bold, "gh" plain.
    const std::vector<Case> cases = {
        {"typing bold inside the bold run", 4, 4, {{run(2, "b")}}, {{run(2), run(6, "b"), run(2)}}},
        {"typing plain at the bold run's start", 2, 2, {{run(1)}}, {{run(3), run(4, "b"), run(2)}}},
        {"typing italic at the bold run's end", 6, 6, {{run(1, "i")}},
         {{run(2), run(4, "b"), run(1, "i"), run(2)}}},
        {"deleting the bold run", 2, 6, {}, {{run(4)}}},
        {"deleting across run edges", 1, 7, {}, {{run(2)}}},
        {"replacing across runs", 1, 7, {{run(3, "u")}}, {{run(1), run(3, "u"), run(1)}}},
        {"a range past the end is clamped", 7, 40, {{run(3)}}, {{run(2), run(4, "b"), run(4)}}},
        {"a reversed range is taken in order", 6, 2, {}, {{run(4)}}},
        {"inserted runs are normalised too", 0, 0, {{run(0, "s"), run(1), run(1)}},
         {{run(4), run(4, "b"), run(2)}}},
    };
    for (const Case& c : cases) {
        RichText marks{{run(2), run(4, "b"), run(2)}};
        marks.splice_marks(c.start, c.end, c.inserted);
        EXPECT_EQ(marks, c.expected) << c.name;
    }
}

TEST(RichText, DeletingEverythingLeavesNoRuns) {
    RichText marks{{run(2), run(4, "b")}};
    marks.splice_marks(0, 6, {});
    // An empty text has no runs at all, not one run of length zero, and a splice must be able to
    // start again from that state.
    EXPECT_TRUE(marks.empty());
    marks.splice_marks(0, 0, RichText::plain(3));
    EXPECT_EQ(marks, RichText::plain(3));
}

// The format of every byte, the plain model the runs are checked against.
std::vector<SpanFormat> per_byte(const RichText& marks) {
    std::vector<SpanFormat> bytes;
    // Run edges vanish here and zero lengths add nothing, so two lists that differ only in how
    // they are cut compare equal. That is why the test checks is_normalised separately.
    for (const RichSpan& r : marks.runs) bytes.insert(bytes.end(), r.length, r.format);
    return bytes;
}

bool is_normalised(const RichText& marks) {
    // An empty list passes, which is the form an empty text must have.
    for (std::size_t i = 0; i < marks.runs.size(); ++i) {
        if (marks.runs[i].length == 0) return false;
        if (i > 0 && marks.runs[i - 1].format == marks.runs[i].format) return false;
    }
    return true;
}

TEST(RichText, SeededEditsMatchAPerByteModel) {
    // The fixed seed repeats the same edits on each run with the same standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 random(12);
    // The upper bound is included: below(3) gives 0 to 3, and below(model.size()) can return the
    // position after the last byte.
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    const std::vector<SpanFormat> formats = {format(""), format("b"), format("i"), format("bu"),
                                             format("", link), format("s", link)};
    RichText marks;
    std::vector<SpanFormat> model;
    std::size_t longest = 0;
    for (int step = 0; step < 2000; ++step) {
        const std::size_t start = below(model.size());
        // The length is drawn from what is left after start, so end never passes the model's size
        // and the iterators below stay in range.
        const std::size_t end = start + below(model.size() - start);
        // Values 2 and 3 both reach the default branch, so link edits come up about twice as often
        // as either other kind.
        switch (below(3)) {
            case 0: {
                // Short replaced ranges, so that the text grows over the steps.
                const std::size_t end_short = std::min(end, start + 3);
                RichText inserted;
                // Up to three runs of 0 to 4 bytes go in, so zero lengths and equal neighbours
                // occur and the splice has to tidy them. The braces fix the order of the two
                // draws, which parentheses would not.
                for (std::size_t n = below(3); n > 0; --n)
                    inserted.runs.push_back(RichSpan{below(4), formats[below(5)]});
                marks.splice_marks(start, end_short, inserted);
                const auto bytes = per_byte(inserted);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(start),
                            model.begin() + static_cast<std::ptrdiff_t>(end_short));
                // begin() is taken afresh because the erase has invalidated earlier iterators from
                // start onwards.
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin(), bytes.end());
                break;
            }
            case 1: {
                // The cast relies on the values 0 to 3 being the four mark kinds.
                const auto kind = static_cast<MarkKind>(below(3));
                const bool value = below(1) == 1;
                marks.set_mark(start, end, kind, value);
                for (std::size_t i = start; i < end; ++i) model[i].set_flag(kind, value);
                break;
            }
            default: {
                const std::optional<std::string> target = below(1) == 1 ? std::optional(link) : std::nullopt;
                marks.set_link(start, end, target);
                for (std::size_t i = start; i < end; ++i) model[i].link = target;
            }
        }
        // A fatal check, because once runs and model differ, the later steps would only repeat the
        // failure.
        ASSERT_EQ(per_byte(marks), model) << "step " << step;
        ASSERT_TRUE(is_normalised(marks)) << "step " << step;
        ASSERT_EQ(marks.total_length(), model.size());
        longest = std::max(longest, marks.runs.size());
        const std::size_t from = below(model.size());
        const std::size_t to = from + below(model.size() - from);
        ASSERT_EQ(per_byte(marks.marks_in_range(from, to)),
                  std::vector<SpanFormat>(model.begin() + static_cast<std::ptrdiff_t>(from),
                                          model.begin() + static_cast<std::ptrdiff_t>(to)));
    }
    // Guards the test itself: if the edits kept the list short, the comparisons would prove
    // little.
    EXPECT_GT(longest, 20u);
}

TEST(RichText, MarksInRangeCountFromTheRangeStart) {
    const RichText marks{{run(2), run(4, "b"), run(2, "i")}};
    EXPECT_EQ(marks.marks_in_range(1, 7), (RichText{{run(1), run(4, "b"), run(1, "i")}}));
    EXPECT_EQ(marks.marks_in_range(3, 5), (RichText{{run(2, "b")}}));
    // The end is clamped to 8 bytes, which leaves the two italic ones. A reversed range gives
    // nothing here, whereas splice_marks puts its ends in order.
    EXPECT_EQ(marks.marks_in_range(6, 20), (RichText{{run(2, "i")}}));
    EXPECT_TRUE(marks.marks_in_range(5, 5).empty());
    EXPECT_TRUE(marks.marks_in_range(5, 3).empty());
}

TEST(RichText, BoldOnTheMiddleOfAPlainRunAndOffAgain) {
    RichText marks = RichText::plain(9);
    marks.set_mark(3, 6, MarkKind::Bold, true);
    EXPECT_EQ(marks, (RichText{{run(3), run(3, "b"), run(3)}}));
    // Clearing the flag makes three equal runs, which must merge back into the single run of 9.
    marks.set_mark(3, 6, MarkKind::Bold, false);
    EXPECT_EQ(marks, RichText::plain(9));
}

TEST(RichText, EachMarkKindSetsItsOwnFlag) {
    RichText marks = RichText::plain(4);
    marks.set_mark(0, 1, MarkKind::Bold, true);
    marks.set_mark(1, 2, MarkKind::Italic, true);
    marks.set_mark(2, 3, MarkKind::Underline, true);
    marks.set_mark(3, 4, MarkKind::Strike, true);
    EXPECT_EQ(marks, (RichText{{run(1, "b"), run(1, "i"), run(1, "u"), run(1, "s")}}));
}

TEST(RichText, EmptyOrReversedRangesSetNothing) {
    RichText marks = RichText::plain(4);
    marks.set_mark(2, 2, MarkKind::Bold, true);
    // set_mark does not swap reversed ends. In the last call, 4 to 9 is clamped to the 4 bytes of
    // the text and so becomes empty.
    marks.set_mark(3, 1, MarkKind::Bold, true);
    marks.set_link(2, 2, link);
    marks.set_mark(4, 9, MarkKind::Bold, true);
    EXPECT_EQ(marks, RichText::plain(4));
}

TEST(RichText, LinkOverNeighboursThatDifferInBoldThenBoldMergesThem) {
    RichText marks{{run(2, "b"), run(3)}};
    marks.set_link(0, 5, link);
    // A shared link is not enough to merge: runs join only when the whole format is equal, which
    // happens once both are bold.
    EXPECT_EQ(marks, (RichText{{run(2, "b", link), run(3, "", link)}}));
    marks.set_mark(0, 5, MarkKind::Bold, true);
    EXPECT_EQ(marks, (RichText{{run(5, "b", link)}}));
    marks.set_link(0, 5, std::nullopt);
    EXPECT_EQ(marks, (RichText{{run(5, "b")}}));
}

TEST(RichText, FormatAtTakesFlagsFromTheLeftAndLinksOnlyInside) {
    // The runs cover bytes 0-2, 3-6, 7-8 and 9-10. Flags come from the byte before the offset, or
    // from the first byte at offset 0. The link is given only if the bytes on both sides carry the
    // same one, so at 7 it stays although the flags change, and at 9 it is gone while the
    // underline remains.
    const RichText marks{{run(3, "b"), run(4, "i", link), run(2, "u", link), run(2)}};
    struct Case {
        std::size_t offset;
        SpanFormat expected;
    };
    for (const Case& c : {
             Case{0, format("b")},             // first run's flags
             Case{3, format("b")},             // at the link's start: no link
             Case{5, format("i", link)},       // inside the link
             Case{7, format("i", link)},       // between two runs of one link
             Case{9, format("u")},             // first byte after the link
             Case{11, format("")},             // end of the text
             Case{30, format("")},             // past the end
         }) {
        EXPECT_EQ(marks.format_at(c.offset), c.expected) << c.offset;
    }
}

TEST(RichText, FormatAtOffsetZeroOfALinkHasNoLink) {
    const RichText marks{{run(4, "b", link)}};
    EXPECT_EQ(marks.format_at(0), format("b"));
    EXPECT_EQ(marks.format_at(4), format("b"));
    EXPECT_EQ(RichText{}.format_at(0), SpanFormat{});
}

TEST(RichText, DifferentLinksOnBothSidesGiveNoLink) {
    const RichText marks{{run(2, "", link), run(2, "", "https://example.org")}};
    // Offset 2 is inside linked text on both sides, but the addresses differ, so neither is
    // chosen.
    EXPECT_EQ(marks.format_at(2), SpanFormat{});
}

TEST(RichText, MarksFit) {
    const std::string text = "ab\xC3\xA9z";  // "abéz": é takes bytes 2 and 3
    struct Case {
        const char* name;
        RichText marks;
        std::string text;
        bool fits;
    };
    // Marks fit if their lengths add up to exactly the text's bytes, no run ends inside a UTF-8
    // character, and each link is already in its normalised form. Normalised runs are not
    // required. In the last case 2^64 - 1 plus 6 would wrap to 5, just the size of the text, so a
    // plain sum would wrongly accept it.
    const std::vector<Case> cases = {
        {"no runs for the empty text", {}, "", true},
        {"no runs for a text", {}, text, false},
        {"runs for the empty text", {{run(1)}}, "", false},
        {"one plain run", RichText::plain(5), text, true},
        {"one byte short", {{run(2), run(2, "b")}}, text, false},
        {"one byte over", {{run(2), run(4, "b")}}, text, false},
        {"ending inside a character", {{run(3, "b"), run(2)}}, text, false},
        {"ending after a character", {{run(4, "b"), run(1)}}, text, true},
        {"zero lengths and equal neighbours", {{run(0, "s"), run(2), run(3)}}, text, true},
        {"a normalised link", {{run(5, "", link)}}, text, true},
        {"a link normalisation would change", {{run(5, "", "example.com")}}, text, false},
        {"a link with blanks around it", {{run(5, "", " https://example.com")}}, text, false},
        {"a refused link", {{run(5, "", "javascript:alert(1)")}}, text, false},
        {"a length that would wrap around",
         {{run(std::numeric_limits<std::uint64_t>::max()), run(6)}}, text, false},
    };
    for (const Case& c : cases) EXPECT_EQ(marks_fit(c.marks, c.text), c.fits) << c.name;
}

TEST(RichText, Formatting) {
    EXPECT_FALSE(RichText::plain(4).has_formatting());
    EXPECT_TRUE((RichText{{run(1), run(1, "s")}}).has_formatting());
    EXPECT_TRUE((RichText{{run(1, "", link)}}).has_formatting());
    EXPECT_EQ(RichText::plain(3).total_length(), 3u);
    // A plain text of length zero has no runs, in line with the rule that no run is empty.
    EXPECT_TRUE(RichText::plain(0).empty());
}

}  // namespace
}  // namespace quillery
