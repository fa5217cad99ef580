/*
 * Holds an entry's text as a shared UTF-8 string that edits replace, and carries out the caret,
 * selection, editing, undo and clipboard actions on it. Offsets are in bytes; caret moves snap
 * them to grapheme clusters, and they are converted to UTF-16 for shaped lines and outside text
 * ranges. Typing and deleting go through replace_range, which takes the undo snapshot and has
 * splice build the new string. Methods record events and a redraw request, which finish_operation
 * sends. Pointer hits and vertical moves read the last layout.
 */
#include "input/text_input.h"

#include "core/unicode.h"
#include "core/secret_string.h"
#include "input/text_input_palette.h"
#include "qui/clipboard.h"
#include "qui/input_handler.h"
#include "core/utf8.h"
#include "input/utf8_offsets.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>

namespace quillery {

namespace {

// A password's text is overwritten when its last holder lets it go, wherever
// copies of the handle went.
std::shared_ptr<const std::string> shared_text(std::string text, bool secret = false) {
    if (!secret) return std::make_shared<const std::string>(std::move(text));
    // The string is created non-const, so the deleter may cast const away to overwrite it before
    // freeing it.
    return {new std::string(std::move(text)), [](const std::string* held) {
                wipe_bytes(*const_cast<std::string*>(held));
                delete held;
            }};
}

// Boundaries of one ICU break iterator over UTF-8 text, as byte offsets
// (the UText's native indexes), always including 0 and the text length.
std::vector<std::size_t> break_positions(const std::string& text, bool words) {
    // Empty text gives just {0}. With words set, "ab cd" gives 0, 2, 3, 5: the space is a segment
    // too.
    std::vector<std::size_t> positions{0};
    if (text.empty()) return positions;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> iterator(
        words ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
              : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && iterator) {
        iterator->setText(utext, status);
        for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE && U_SUCCESS(status); at = iterator->next())
            if (static_cast<std::size_t>(at) > positions.back()) positions.push_back(static_cast<std::size_t>(at));
    }
    utext_close(utext);
    // Reached when the iterator could not be made or stopped early; a partial list is thrown away,
    // since callers rely on the last entry being the text length.
    if (positions.back() != text.size()) {
        // Without segmentation data every character is its own cluster.
        positions.assign(1, 0);
        for (std::size_t at = 0; at < text.size();) positions.push_back(at += utf8_char_at(text, at).size);
    }
    return positions;
}

// Tells words from the runs of spaces and punctuation that the word iterator also reports as
// segments. One alphanumeric character is enough.
bool has_alphanumeric(std::string_view segment) {
    for (std::size_t at = 0; at < segment.size();) {
        const Utf8Char c = utf8_char_at(segment, at);
        if (unicode::is_alphanumeric(c.value)) return true;
        at += c.size;
    }
    return false;
}

// Counts code points, not clusters: a letter followed by a combining mark is two and fails. Empty
// text fails as well, so a deletion never joins a typing step.
bool is_single_non_space_character(std::string_view text) {
    if (text.empty()) return false;
    const Utf8Char c = utf8_char_at(text, 0);
    return c.size == text.size() && !unicode::is_white_space(c.value);
}

// Counts the UTF-16 units before a byte offset, which is clamped to the text. After a two-byte "é"
// the index is 1, after a four-byte emoji it is 2.
int utf16_index(std::string_view text, std::size_t byte_offset) {
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(byte_offset, text.size()))).size());
}

}  // namespace

// Cluster and word boundaries of one content string, made when first asked
// for. The weak handle keeps a replaced password from staying alive here.
struct TextInput::Segments {
    std::weak_ptr<const std::string> source;
    std::vector<std::size_t> graphemes;
    // Mutable because segments() hands out a const reference and words() fills this in later, only
    // if a word is asked for.
    mutable std::optional<std::vector<ByteRange>> words;
};

// The offset counts bytes from the start of this line, not of the content, while the shaped text
// is indexed in UTF-16 units.
QPointF LaidOutLine::position_for_offset(std::size_t offset) const {
    return shaped.position_for_index(utf16_index(text, offset));
}

std::size_t LaidOutLine::offset_for_point(QPointF point) const {
    return utf8_offset_after_utf16(text, shaped.index_for_position(point));
}

TextInput::TextInput(TextInputOptions options)
    : placeholder(std::move(options.placeholder)),
      rows(options.rows),
      line_height(options.line_height),
      font_size(options.font_size),
      multiline(options.multiline),
      masked(options.masked),
      content_height(options.line_height),
      content_(shared_text({})) {
    // An engaged marks is what makes an input rich; the other methods test it rather than a flag.
    if (options.rich) marks = RichText{};
}

TextInput::~TextInput() {
    // Swapping in an empty text runs the wipe in replace_content on the last password. Snapshots
    // hold no further copy, as replace_range clears both stacks of a masked input.
    if (masked) replace_content(nullptr);
}

// --- Boundaries ---

const TextInput::Segments& TextInput::segments() const {
    // Comparing handles is enough because an edit installs a new string instead of changing the
    // old one. An expired source locks to null and so never equals content_, even if a new string
    // took the old address.
    if (!segments_ || segments_->source.lock() != content_) {
        segments_ = std::make_unique<Segments>();
        segments_->source = content_;
        segments_->graphemes = break_positions(*content_, false);
    }
    return *segments_;
}

// Keeps only segments with an alphanumeric character: "Hi, you" gives the ranges 0 to 2 and 4 to
// 7. The reference holds until the content is replaced and the segments are made again.
const std::vector<ByteRange>& TextInput::words() const {
    const Segments& segs = segments();
    if (!segs.words) {
        std::vector<ByteRange> found;
        const auto breaks = break_positions(*content_, true);
        for (std::size_t i = 1; i < breaks.size(); ++i) {
            const ByteRange segment{breaks[i - 1], breaks[i]};
            if (has_alphanumeric(std::string_view(*content_).substr(segment.start, segment.length())))
                found.push_back(segment);
        }
        segs.words = std::move(found);
    }
    return *segs.words;
}

// Snaps to the nearest cluster boundary, the lower one on a tie. In a cluster from 0 to 4, offset
// 2 gives 0 and offset 3 gives 4; an offset past the end gives the text length.
std::size_t TextInput::grapheme_boundary(std::size_t offset) const {
    const auto& bounds = segments().graphemes;
    auto upper = std::lower_bound(bounds.begin(), bounds.end(), offset);
    if (upper == bounds.end()) return bounds.back();
    if (*upper == offset || upper == bounds.begin()) return *upper;
    const std::size_t lower = *std::prev(upper);
    return offset - lower <= *upper - offset ? lower : *upper;
}

// Strictly after the offset, or the text length if there is none, so at the end it returns the
// offset it was given.
std::size_t TextInput::next_grapheme_boundary(std::size_t offset) const {
    const auto& bounds = segments().graphemes;
    auto it = std::upper_bound(bounds.begin(), bounds.end(), offset);
    return it == bounds.end() ? content_->size() : *it;
}

// Strictly before the offset, or 0. At the start it returns the offset itself, which is how
// backspace notices that nothing is left to delete.
std::size_t TextInput::previous_grapheme_boundary(std::size_t offset) const {
    const auto& bounds = segments().graphemes;
    auto it = std::lower_bound(bounds.begin(), bounds.end(), offset);
    return it == bounds.begin() ? 0 : *std::prev(it);
}

// The last word start strictly before the offset. In "Hi you", 4 gives 3, the start of the word it
// is in, and 3 gives 0.
std::size_t TextInput::previous_word_start(std::size_t offset) const {
    std::size_t result = 0;
    for (const ByteRange& word : words()) {
        if (word.start >= offset) break;
        result = word.start;
    }
    return result;
}

// The first word end strictly after the offset: in "Hi you", 2 is already the end of a word and
// gives 6.
std::size_t TextInput::next_word_end(std::size_t offset) const {
    for (const ByteRange& word : words())
        if (word.end > offset) return word.end;
    return content_->size();
}

std::size_t TextInput::line_start(std::size_t offset) const {
    // Zero must be handled here: the subtraction below would wrap around and make rfind search the
    // whole text.
    if (!multiline || offset == 0) return 0;
    // The search begins one byte before the offset, so a newline right at the caret still ends the
    // caret's own line. In "ab\ncd", offset 2 gives 0 and offset 3 gives 3.
    const std::size_t at = content_->rfind('\n', std::min(offset, content_->size()) - 1);
    return at == std::string::npos ? 0 : at + 1;
}

std::size_t TextInput::line_end(std::size_t offset) const {
    if (!multiline) return content_->size();
    const std::size_t at = content_->find('\n', std::min(offset, content_->size()));
    return at == std::string::npos ? content_->size() : at;
}

// --- UTF-16 ---

std::size_t TextInput::offset_to_utf16(std::size_t offset) const {
    return static_cast<std::size_t>(utf16_length(*content_, offset));
}

std::size_t TextInput::offset_from_utf16(std::size_t utf16_offset) const {
    return utf8_offset_after_utf16(*content_, static_cast<int>(std::min<std::size_t>(utf16_offset, INT_MAX)));
}

ByteRange TextInput::range_from_utf16(const qui::TextRange& range) const {
    // Negative ends count as 0 and a reversed range is put in order, so the result can be used as
    // a start and an end.
    const std::size_t a = offset_from_utf16(static_cast<std::size_t>(std::max(range.start, 0)));
    const std::size_t b = offset_from_utf16(static_cast<std::size_t>(std::max(range.end, 0)));
    return {std::min(a, b), std::max(a, b)};
}

qui::TextRange TextInput::range_to_utf16(ByteRange range) const {
    return {static_cast<int>(offset_to_utf16(range.start)), static_cast<int>(offset_to_utf16(range.end))};
}

std::optional<qui::TextRange> TextInput::marked_range_utf16() const {
    if (!marked_range) return std::nullopt;
    return range_to_utf16(*marked_range);
}

qui::TextRange TextInput::selected_range_utf16() const { return range_to_utf16(selected_range); }

// --- Pointer hits ---

std::size_t TextInput::index_for_point(QPointF point) const {
    // Without a layout, or above it, the answer is 0; below the last line it is the text length.
    if (content_->empty() || !last_bounds || last_layout.empty() || point.y() < last_bounds->top()) return 0;
    double dy = point.y() - last_bounds->top();
    std::size_t line_begin = 0;
    std::optional<std::size_t> display_index;
    // Walks the lines, taking off each one's wrapped height. With rows of 20 and a first line of
    // two rows, a dy of 50 passes 40 and lands at 10 in the second line. The added 1 stands for
    // the newline, which belongs to no line.
    for (const LaidOutLine& line : last_layout) {
        const double height = static_cast<double>(line.rows) * line_height;
        if (dy < height) {
            const QPointF inside(point.x() - last_bounds->left() + scroll_x, dy);
            display_index = line_begin + std::min(line.offset_for_point(inside), line.length());
            break;
        }
        line_begin += line.length() + 1;
        dy -= height;
    }
    if (!display_index) return content_->size();
    // The clamp matters when the last layout was made from a longer text than the present one.
    if (!masked) return std::min(*display_index, content_->size());
    // Each bullet of a masked input is three bytes of the display text.
    const std::size_t character = *display_index / 3;
    // The bullets before the hit are counted off as characters of the real text. Display index 6
    // is two bullets in: for the content "éa" that is 2 + 1 bytes, offset 3.
    std::size_t at = 0;
    for (std::size_t i = 0; i < character && at < content_->size(); ++i) at += utf8_char_at(*content_, at).size;
    return at;
}

// --- Operation bookkeeping ---

void TextInput::emit_later(InputEvent event) { pending_events_.push_back(event); }

void TextInput::mark_changed() {
    emit_later(InputEvent::Changed);
    notify_pending_ = true;
}

void TextInput::finish_operation() {
    // Both are emptied before anything is sent, so a listener that edits the input again starts
    // with a clean queue and no event goes out twice.
    const bool redraw = std::exchange(notify_pending_, false);
    const auto events = std::exchange(pending_events_, {});
    if (redraw) notify();
    for (InputEvent event : events) emit_event(event);
}

void TextInput::replace_content(std::shared_ptr<const std::string> text) {
    // Null stands for an empty text, so content_ is never null. If the handle passed in is the one
    // already held, the count below is at least 2 and the text is not wiped.
    auto old = std::exchange(content_, text ? std::move(text) : shared_text({}));
    // A password leaves no copy behind: texts made here wipe themselves when
    // released; one handed in by an owner is overwritten once nothing else holds it.
    if (masked && old && old.use_count() == 1) wipe_bytes(const_cast<std::string&>(*old));
}

// A snapshot shares the content string instead of copying it, which works only as long as no edit
// changes a string in place. Past the limit the oldest step is dropped.
void TextInput::push_undo(std::vector<UndoSnapshot>& stack) {
    stack.push_back({content_, selected_range, marks});
    if (stack.size() > kUndoLimit) stack.erase(stack.begin());
}

// For a change that is to be undone by itself: resetting last_edit_at also keeps the next typed
// character from joining it.
void TextInput::push_undo_step() {
    push_undo(undo_stack);
    redo_stack.clear();
    last_edit_at.reset();
}

// Expects start <= end <= content size; replace_range and replace_and_mark clamp first. The marks
// are spliced with the same old offsets, and runs must cover exactly the inserted bytes.
void TextInput::splice(ByteRange range, std::string_view text, const RichText& runs) {
    std::string next;
    // Reserving the full length keeps the appends from reallocating, which for a password would
    // leave a partial copy in freed memory.
    next.reserve(content_->size() - range.length() + text.size());
    next.append(*content_, 0, range.start).append(text).append(*content_, range.end);
    replace_content(shared_text(std::move(next), masked));
    if (marks) marks->splice_marks(range.start, range.end, runs);
}

// --- Owner operations ---

void TextInput::set_input_text(std::string_view text) { set_input_text(shared_text(std::string(text), masked)); }

void TextInput::set_input_text(std::string text) { set_input_text(shared_text(std::move(text), masked)); }

// The other overloads end here. It does not test read_only, which holds back edits but not the
// owner, and it reports Changed even for an equal text.
void TextInput::set_input_text(std::shared_ptr<const std::string> text) {
    Operation op(*this);
    replace_content(std::move(text));
    if (marks) marks = RichText::plain(content_->size());
    typing_format.reset();
    selected_range = {content_->size(), content_->size()};
    selection_reversed = false;
    marked_range.reset();
    undo_stack.clear();
    redo_stack.clear();
    // With the history gone, the next typed character starts a step of its own.
    last_edit_at.reset();
    mark_changed();
}

void TextInput::select_range(std::size_t start, std::size_t end) {
    Operation op(*this);
    // The end is settled first and caps the start, so a reversed pair is not swapped but
    // collapses: 5 and 2 select nothing at 2.
    const std::size_t last = grapheme_boundary(std::min(end, content_->size()));
    const std::size_t first = grapheme_boundary(std::min(start, last));
    selected_range = {first, last};
    selection_reversed = false;
    typing_format.reset();
    notify_pending_ = true;
}

void TextInput::set_input_read_only(bool flag) {
    Operation op(*this);
    read_only = flag;
    notify_pending_ = true;
}

void TextInput::set_placeholder(std::string text) {
    // Views set it while they render; an unchanged one must not ask for another frame.
    if (text == placeholder) return;
    Operation op(*this);
    placeholder = std::move(text);
    notify_pending_ = true;
}

// --- Editing ---

void TextInput::replace_text(std::optional<qui::TextRange> utf16_range, std::string_view text) {
    Operation op(*this);
    // An explicit range wins, then the text being composed, then the selection.
    const ByteRange range = utf16_range ? range_from_utf16(*utf16_range) : marked_range ? *marked_range : selected_range;
    replace_range(range, text);
}

void TextInput::replace_range(ByteRange range, std::string_view text) {
    Operation op(*this);
    if (read_only) return;
    std::string inserted(text);
    // One byte replaces one byte, so a single-line input keeps the length of the text it was
    // given.
    if (!multiline) std::replace(inserted.begin(), inserted.end(), '\n', ' ');
    range.end = std::min(range.end, content_->size());
    range.start = std::min(range.start, range.end);

    const Clock::time_point now = clock();
    // A masked input keeps no history, since each snapshot would hold an earlier password text.
    if (masked) {
        undo_stack.clear();
        redo_stack.clear();
        last_edit_at.reset();
    } else {
        // Only single non-space characters typed in quick succession join a step. Typing "hi you"
        // makes two: the space takes a snapshot and "you" joins it, so one undo removes " you". A
        // clock that went backwards counts as within the window.
        const bool joins = is_single_non_space_character(inserted) && last_edit_at &&
                           (now - *last_edit_at < kUndoGroupWindow || *last_edit_at > now);
        if (!joins) push_undo(undo_stack);
        redo_stack.clear();
        last_edit_at = now;
    }

    // Must be settled before splice changes the text and marks that the range refers to. A format
    // chosen for typing wins and is used up by this one insertion.
    const std::optional<SpanFormat> format = typing_format ? typing_format : insertion_format(range);
    typing_format.reset();
    splice(range, inserted, RichText::single(inserted.size(), format.value_or(SpanFormat{})));
    const std::size_t caret_at = range.start + inserted.size();
    if (masked) wipe_bytes(inserted);

    selected_range = {caret_at, caret_at};
    selection_reversed = false;
    marked_range.reset();
    mark_changed();
}

// Inserts text that is still being composed and marks it, so that the next replace_text without a
// range replaces it. It takes no undo snapshot; empty text removes the mark.
void TextInput::replace_and_mark(ByteRange range, std::string_view text) {
    Operation op(*this);
    if (read_only) return;
    range.end = std::min(range.end, content_->size());
    range.start = std::min(range.start, range.end);
    const SpanFormat format = insertion_format(range).value_or(SpanFormat{});
    splice(range, text, RichText::single(text.size(), format));
    const std::size_t end = range.start + text.size();
    marked_range = text.empty() ? std::nullopt : std::optional(ByteRange{range.start, end});
    selected_range = {end, end};
    mark_changed();
}

// The offset is taken as it is, so callers pass a cluster boundary within the text.
void TextInput::move_to(std::size_t offset) {
    Operation op(*this);
    typing_format.reset();
    selected_range = {offset, offset};
    selection_reversed = false;
    notify_pending_ = true;
}

void TextInput::select_to(std::size_t offset) {
    Operation op(*this);
    typing_format.reset();
    (selection_reversed ? selected_range.start : selected_range.end) = offset;
    // The moving end has crossed the fixed one. From a caret at 5, select_to(2) gives 2 to 5,
    // reversed; select_to(7) then moves the start, crosses back and gives 5 to 7, with 5 fixed
    // throughout.
    if (selected_range.end < selected_range.start) {
        std::swap(selected_range.start, selected_range.end);
        selection_reversed = !selection_reversed;
    }
    notify_pending_ = true;
}

void TextInput::delete_selection() {
    if (!selected_range.empty()) replace_range(selected_range, {});
}

void TextInput::restore(const UndoSnapshot& snapshot) {
    replace_content(snapshot.content);
    // Marks that do not fit the restored text are replaced by plain ones, since their runs would
    // cover the wrong bytes.
    if (marks)
        marks = snapshot.marks && marks_fit(*snapshot.marks, *content_) ? *snapshot.marks
                                                                         : RichText::plain(content_->size());
    typing_format.reset();
    selected_range.end = std::min(snapshot.selection.end, content_->size());
    selected_range.start = std::min(snapshot.selection.start, selected_range.end);
    marked_range.reset();
    last_edit_at.reset();
    mark_changed();
}

// --- Caret and selection actions ---

void TextInput::left() {
    Operation op(*this);
    // A selection collapses to its near edge without a further step: with 2 to 5 selected, left
    // goes to 2 and right to 5.
    move_to(grapheme_boundary(selected_range.empty() ? previous_grapheme_boundary(caret()) : selected_range.start));
}

void TextInput::right() {
    Operation op(*this);
    move_to(grapheme_boundary(selected_range.empty() ? next_grapheme_boundary(caret()) : selected_range.end));
}

// These moves start from caret(), the moving end of a selection. Going through move_to drops the
// selection, while the select_ forms keep its other end fixed.
void TextInput::home() { move_to(grapheme_boundary(line_start(caret()))); }
void TextInput::end() { move_to(grapheme_boundary(line_end(caret()))); }
void TextInput::word_left() { move_to(grapheme_boundary(previous_word_start(caret()))); }
void TextInput::word_right() { move_to(grapheme_boundary(next_word_end(caret()))); }
void TextInput::doc_start() { move_to(0); }
void TextInput::doc_end() { move_to(content_->size()); }
void TextInput::select_left() { select_to(grapheme_boundary(previous_grapheme_boundary(caret()))); }
void TextInput::select_right() { select_to(grapheme_boundary(next_grapheme_boundary(caret()))); }
void TextInput::select_home() { select_to(grapheme_boundary(line_start(caret()))); }
void TextInput::select_end() { select_to(grapheme_boundary(line_end(caret()))); }
void TextInput::select_word_left() { select_to(grapheme_boundary(previous_word_start(caret()))); }
void TextInput::select_word_right() { select_to(grapheme_boundary(next_word_end(caret()))); }

void TextInput::select_all() {
    Operation op(*this);
    // Puts the fixed end at 0, so the caret ends up at the end of the text.
    move_to(0);
    select_to(content_->size());
}

void TextInput::up() {
    Operation op(*this);
    if (multiline)
        vertical_move(-1);
    else
        emit_later(InputEvent::Up);
}

void TextInput::down() {
    Operation op(*this);
    if (multiline)
        vertical_move(1);
    else
        emit_later(InputEvent::Down);
}

void TextInput::vertical_move(int direction) {
    if (!last_bounds || last_layout.empty()) return;
    const std::size_t at = caret();
    double y = last_bounds->top();
    std::size_t begin = 0;
    const LaidOutLine* caret_line = nullptr;
    for (const LaidOutLine& line : last_layout) {
        // Finds the caret's line; with >= a caret right after the last character still belongs to
        // that line and not to the next.
        if (begin + line.length() >= at) {
            caret_line = &line;
            break;
        }
        y += static_cast<double>(line.rows) * line_height;
        begin += line.length() + 1;
    }
    if (!caret_line) return;
    const QPointF inside = caret_line->position_for_offset(at - begin);
    // Aims at the middle of the neighbouring row. From a y of 40 with rows of 20, up gives 30 and
    // down gives 70, which also steps through the rows of a wrapped line.
    const double target_y = y + inside.y() + (direction + 0.5) * line_height;
    const std::size_t target =
        target_y < last_bounds->top() ? 0 : index_for_point({last_bounds->left() + inside.x(), target_y});
    move_to(grapheme_boundary(target));
}

// --- Deletions ---

void TextInput::backspace() {
    Operation op(*this);
    if (!selected_range.empty()) return delete_selection();
    const std::size_t previous = previous_grapheme_boundary(caret());
    // Tested before read_only, so the owner hears of a backspace at the start of a read-only input
    // too.
    if (previous == caret()) return emit_later(InputEvent::BackspaceAtStart);
    // Must come before select_to: replace_range would refuse the deletion and leave the character
    // selected.
    if (read_only) return;
    select_to(previous);
    delete_selection();
}

void TextInput::delete_forward() {
    Operation op(*this);
    if (!selected_range.empty()) return delete_selection();
    const std::size_t next = next_grapheme_boundary(caret());
    if (next == caret() || read_only) return;
    select_to(next);
    delete_selection();
}

void TextInput::delete_word_left() {
    Operation op(*this);
    if (!selected_range.empty()) return delete_selection();
    if (caret() == 0) return emit_later(InputEvent::BackspaceAtStart);
    if (read_only) return;
    select_to(grapheme_boundary(previous_word_start(caret())));
    delete_selection();
}

void TextInput::delete_to_line_start() {
    Operation op(*this);
    if (read_only) return;
    // At the start of a line this selects nothing and nothing is deleted, so the line is not
    // joined to the one before.
    if (selected_range.empty()) select_to(grapheme_boundary(line_start(caret())));
    delete_selection();
}

// --- Newline, Submit, Escape ---

void TextInput::newline() {
    Operation op(*this);
    if (!multiline) return emit_later(InputEvent::Submit);
    // A true result means that continue_list has dealt with the key and no plain newline is
    // wanted.
    if (marks && selected_range.empty() && continue_list()) return;
    replace_range(selected_range, "\n");
}

void TextInput::submit() {
    Operation op(*this);
    emit_later(InputEvent::Submit);
}

void TextInput::escape() {
    Operation op(*this);
    emit_later(InputEvent::Escape);
}

// --- Undo and redo ---

void TextInput::undo() {
    Operation op(*this);
    if (undo_stack.empty()) return;
    UndoSnapshot snapshot = std::move(undo_stack.back());
    undo_stack.pop_back();
    // Saves the present state for redo before restore overwrites it. push_undo_step would not do
    // here, as it clears the redo stack.
    push_undo(redo_stack);
    restore(snapshot);
}

void TextInput::redo() {
    Operation op(*this);
    if (redo_stack.empty()) return;
    UndoSnapshot snapshot = std::move(redo_stack.back());
    redo_stack.pop_back();
    push_undo(undo_stack);
    restore(snapshot);
}

// --- Clipboard ---

void TextInput::copy() {
    // Masked text is never put on the clipboard.
    if (masked || selected_range.empty()) return;
    const std::string_view selected = std::string_view(*content_).substr(selected_range.start, selected_range.length());
    if (marks) return copy_rich(selected);
    qui::write_clipboard({QString::fromUtf8(selected.data(), static_cast<qsizetype>(selected.size())), std::nullopt});
}

void TextInput::cut() {
    Operation op(*this);
    if (selected_range.empty()) return;
    // On a read-only input the copy is still made; only the deletion is refused, in replace_range.
    copy();
    last_edit_at.reset();
    delete_selection();
}

void TextInput::paste() {
    Operation op(*this);
    if (marks && multiline && paste_rich()) return;
    const auto item = qui::read_clipboard();
    if (!item || item->text.isEmpty()) return;
    std::string text = item->text.toStdString();
    // Drops the carriage return of each pair and searches on from the newline that took its place.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    // What is left are lone carriage returns, line ends of their own to the
    // text's source: a multi-line input breaks the line there too.
    if (multiline) std::ranges::replace(text, '\r', '\n');
    // Without this, a single pasted character could join the typing step before it.
    last_edit_at.reset();
    replace_range(marked_range ? *marked_range : selected_range, text);
    if (masked) wipe_bytes(text);
}

// The qualification is needed: the bare name would find this method and call it without end.
void TextInput::show_character_palette() { quillery::show_character_palette(); }

}  // namespace quillery
