// What a rich input adds to editing: formats, links, lists, formatted copy
// and paste, loading text with runs, and the HTML body.
#include "core/unicode.h"
#include "input/text_input.h"
#include "qui/clipboard.h"
#include "rich/link_normalize.h"
#include "rich/list_marker.h"
#include "rich/rich_html_export.h"
#include "rich/rich_text_json.h"
#include "core/utf8.h"

#include <QString>

namespace quillery {

namespace {

// Half-open byte range of one run. The format is a reference into the marks, so it must not be
// kept once they change.
struct RunSpan {
    std::size_t start, end;
    const SpanFormat& format;
};

// Runs store only their lengths, so positions come from adding them up: lengths 3 and 4 give 0 to
// 3 and 3 to 7. `fn` must not change the runs while the loop goes over them.
template <class Fn>
void for_each_run(const RichText& marks, Fn&& fn) {
    std::size_t start = 0;
    for (const RichSpan& run : marks.runs) {
        const std::size_t end = start + static_cast<std::size_t>(run.length);
        fn(RunSpan{start, end, run.format});
        start = end;
    }
}

// Returns a view into `text`, which is valid only until that string is edited.
std::string_view line_at(const std::string& text, ByteRange line) {
    return std::string_view(text).substr(line.start, line.length());
}

}  // namespace

// --- Formats ---

std::optional<SpanFormat> TextInput::selection_format() const {
    // No value means a plain input. At a caret, a format chosen for the next typing takes
    // precedence over that of the surrounding text.
    if (!marks) return std::nullopt;
    if (selected_range.empty()) return typing_format ? *typing_format : marks->format_at(caret());
    const auto [start, end] = selected_range;
    // Starts with every flag set and lets each overlapping run clear what it lacks. A bold italic
    // run followed by a bold one leaves only bold.
    SpanFormat result{.link = marks->format_at(start + 1).link, .bold = true, .italic = true, .underline = true, .strike = true};
    bool any = false;
    for_each_run(*marks, [&](const RunSpan& run) {
        // Both ranges are half-open, so a run that merely touches the selection does not count.
        if (!(run.start < end && start < run.end)) return;
        any = true;
        for (MarkKind kind : {MarkKind::Bold, MarkKind::Italic, MarkKind::Underline, MarkKind::Strike})
            if (!run.format.flag(kind)) result.set_flag(kind, false);
        // A link is reported only if all the selected runs carry the same one.
        if (run.format.link != result.link) result.link.reset();
    });
    // Without an overlapping run nothing has cleared the flags, and the result would claim all
    // four formats.
    if (!any) return SpanFormat{};
    return result;
}

// Picks the format for text that replaces `range`: the pending typing format first, else the one
// found at the caret, or just past the first replaced character.
std::optional<SpanFormat> TextInput::insertion_format(ByteRange range) const {
    if (!marks) return std::nullopt;
    if (typing_format) return typing_format;
    if (range.empty() || range.start >= content_->size()) return marks->format_at(range.start);
    return marks->format_at(range.start + utf8_char_at(*content_, range.start).size);
}

void TextInput::toggle_format(MarkKind kind) {
    Operation op(*this);
    if (!marks || read_only) return;
    SpanFormat format = *selection_format();
    // A partly bold selection reads as not bold, so the first toggle makes all of it bold and the
    // second removes it.
    const bool value = !format.flag(kind);
    if (selected_range.empty()) {
        // With no selection the text stays as it is; the choice waits in typing_format for the
        // next insertion, and no undo step is made.
        format.set_flag(kind, value);
        typing_format = format;
    } else {
        push_undo_step();
        marks->set_mark(selected_range.start, selected_range.end, kind, value);
        marked_range.reset();
        emit_later(InputEvent::Changed);
    }
    notify_pending_ = true;
}

void TextInput::clear_formatting() {
    Operation op(*this);
    if (!marks || selected_range.empty()) {
        // With nothing selected there is only the pending typing format to drop.
        typing_format.reset();
        return;
    }
    push_undo_step();
    // Links are not in this list, so linked text keeps its link.
    for (MarkKind kind : {MarkKind::Bold, MarkKind::Italic, MarkKind::Underline, MarkKind::Strike})
        marks->set_mark(selected_range.start, selected_range.end, kind, false);
    marked_range.reset();
    mark_changed();
}

// --- Links ---

bool TextInput::set_input_link(std::optional<std::string_view> link) {
    Operation op(*this);
    if (!marks || read_only) return false;
    std::optional<std::string> normalized;
    if (link) {
        // The link is checked before any change, so one that cannot be normalized leaves the input
        // as it was.
        normalized = normalize_link(*link);
        if (!normalized) return false;
    }
    ByteRange range = selected_range;
    if (range.empty()) {
        const std::size_t at = caret();
        bool found = false;
        for_each_run(*marks, [&](const RunSpan& run) {
            // A caret at the end of a link still belongs to it, one at its start does not: for a
            // run from 4 to 9, positions 5 to 9 match.
            if (found || !run.format.link || !(run.start < at && at <= run.end)) return;
            range = {run.start, run.end};
            found = true;
        });
    }
    push_undo_step();
    if (!range.empty()) {
        marks->set_link(range.start, range.end, normalized);
    } else {
        if (!normalized) return false;
        // The inserted text leaves out the 7 characters of "mailto:", while the link in its format
        // keeps them. `shown` is a view into `normalized`, which must stay unchanged until the
        // splice is done.
        std::string_view shown = *normalized;
        if (shown.starts_with("mailto:")) shown.remove_prefix(7);
        SpanFormat format = insertion_format(range).value_or(SpanFormat{});
        format.link = normalized;
        splice(range, shown, RichText::single(shown.size(), format));
        selected_range = {range.start + shown.size(), range.start + shown.size()};
        selection_reversed = false;
    }
    typing_format.reset();
    marked_range.reset();
    mark_changed();
    return true;
}

// --- Lists ---

void TextInput::toggle_list(bool numbered) {
    Operation op(*this);
    if (!marks || !multiline || read_only) return;
    const ListKind wanted = numbered ? ListKind::Number : ListKind::Bullet;
    std::vector<ByteRange> lines;
    // Extends the work to whole lines, even if the selection starts or ends in the middle of one.
    const std::size_t last_end = line_end(selected_range.end);
    for (std::size_t begin = line_start(selected_range.start);;) {
        // On the last line of the text, find returns npos, and the minimum brings it back to
        // last_end.
        const std::size_t end = std::min(content_->find('\n', begin), last_end);
        lines.push_back({begin, end});
        if (end >= last_end) break;
        begin = end + 1;
    }
    // Markers are removed only if every line already has the wanted kind. In a mixed selection
    // each line gets the wanted marker in place of the one it had.
    const bool remove = std::ranges::all_of(lines, [&](ByteRange line) {
        const auto marker = list_marker(line_at(*content_, line));
        return marker && marker->kind == wanted;
    });

    push_undo_step();
    long long growth = 0;
    // Goes from the last line to the first, because each splice shifts what follows it and the
    // recorded starts of earlier lines must stay valid.
    for (std::size_t i = lines.size(); i-- > 0;) {
        const auto marker = list_marker(line_at(*content_, lines[i]));
        const std::size_t old_length = marker ? marker->length : 0;
        const std::string added = remove    ? std::string()
                                  : numbered ? std::to_string(i + 1) + ". "
                                             : std::string(bullet_marker);
        splice({lines[i].start, lines[i].start + old_length}, added, RichText::plain(added.size()));
        growth += static_cast<long long>(added.size()) - static_cast<long long>(old_length);
    }
    // Numbering "a" and "b" on two lines adds 3 bytes to each, so growth is 6 and the old end 3
    // becomes 9, the length of the new text.
    const std::size_t new_end = static_cast<std::size_t>(static_cast<long long>(lines.back().end) + growth);
    // A single line gets a caret at its end; several lines stay selected as a whole, so another
    // toggle acts on the same lines.
    selected_range = {lines.size() == 1 ? new_end : lines.front().start, new_end};
    selection_reversed = false;
    typing_format.reset();
    marked_range.reset();
    mark_changed();
}

// Enter on a list item: the next item's marker, or the end of the list on an
// empty item. False when the caret's line is no list item.
bool TextInput::continue_list() {
    const ByteRange line{line_start(caret()), line_end(caret())};
    const auto marker = list_marker(line_at(*content_, line));
    if (!marker) return false;
    // Still true, because the caret is on a list item; the result does not say whether the text
    // changed.
    if (read_only) return true;
    // Text after the marker means the list goes on; a marker followed by nothing or only blanks
    // ends it.
    if (!unicode::is_blank(line_at(*content_, line).substr(marker->length))) {
        replace_range(selected_range, "\n");
        // Read after the replacement, since the new marker belongs behind the line break just
        // inserted.
        const std::size_t at = caret();
        splice({at, at}, marker->next, RichText::plain(marker->next.size()));
        selected_range = {at + marker->next.size(), at + marker->next.size()};
    } else {
        push_undo_step();
        splice({line.start, line.start + marker->length}, {}, {});
        selected_range = {line.start, line.start};
        typing_format.reset();
        mark_changed();
    }
    selection_reversed = false;
    marked_range.reset();
    notify_pending_ = true;
    return true;
}

// --- Clipboard ---

void TextInput::copy_rich(std::string_view selected) {
    // The input must be rich, as marks is used without a check. `selected` has to be the text of
    // selected_range, or the runs will not match it when pasted.
    const RichText runs = marks->marks_in_range(selected_range.start, selected_range.end);
    qui::ClipboardItem item{QString::fromUtf8(selected.data(), static_cast<qsizetype>(selected.size())), std::nullopt};
    // Unformatted text goes out without private data, so paste_rich returns false for it and
    // inserts nothing.
    if (runs.has_formatting()) item.private_data = QByteArray::fromStdString(marks_to_json(runs));
    qui::write_clipboard(item);
}

bool TextInput::paste_rich() {
    const auto item = qui::read_clipboard();
    if (!item || !item->private_data) return false;
    const std::string text = item->text.toStdString();
    const auto runs = marks_from_json(item->private_data->toStdString());
    // Each way to return false comes before the first change, so the caller can still paste in
    // another way.
    if (!runs || !marks_fit(*runs, text)) return false;
    last_edit_at.reset();
    insert_rich_text(text, *runs);
    return true;
}

// --- Loading and inserting ---

void TextInput::set_input_rich_text(std::string text, std::optional<RichText> runs) {
    Operation op(*this);
    set_input_text(std::move(text));
    // Compares the runs with the stored content, since `text` has been moved from. Runs that do
    // not fit are ignored, and the marks stay as set_input_text left them.
    if (marks && runs && marks_fit(*runs, *content_)) {
        marks = std::move(*runs);
        marks->normalize_marks();
    }
}

void TextInput::insert_rich_text(std::string_view text, const RichText& runs) {
    Operation op(*this);
    if (read_only) return;
    // A running composition is replaced in preference to the selection; its range is copied before
    // marked_range is reset.
    const ByteRange range = marked_range ? *marked_range : selected_range;
    marked_range.reset();
    push_undo_step();
    // Runs that do not fit the text are replaced by one plain run of the same length, so the text
    // is still inserted.
    splice(range, text, marks_fit(runs, text) ? runs : RichText::plain(text.size()));
    if (marks) marks->normalize_marks();
    selected_range = {range.start + text.size(), range.start + text.size()};
    selection_reversed = false;
    typing_format.reset();
    mark_changed();
}

// --- HTML ---

std::optional<std::string> TextInput::input_html() const {
    // No value also comes back for a rich input without formats or list items, so the caller must
    // handle that case as well as a plain input.
    if (!marks) return std::nullopt;
    bool listed = false;
    for (std::size_t begin = 0; !listed;) {
        // The last line has no break after it, so its end is the content's size, which also ends
        // the loop; empty content is checked as one empty line.
        const std::size_t end = std::min(content_->find('\n', begin), content_->size());
        listed = list_marker(line_at(*content_, {begin, end})).has_value();
        if (end == content_->size()) break;
        begin = end + 1;
    }
    if (!listed && !marks->has_formatting()) return std::nullopt;
    return rich_html(*content_, *marks);
}

}  // namespace quillery
