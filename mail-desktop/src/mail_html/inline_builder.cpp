/*
 * Gathers the text of one paragraph in a single string, with runs whose lengths have to add up to
 * its size in bytes. push_text applies the white-space rules and records the bytes it really wrote
 * through append_run. push_inline_item closes the text gathered so far, so that text and items
 * keep their order. take_styled_text trims the text, fits the runs to it and derives the link
 * ranges. pending_space lives in the builder, so spaces collapse across element borders too.
 */
#include "mail_html/inline_builder.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

namespace quillery {

namespace {

// These are dropped without touching pending_space, so spaces on both sides of a zero-width space
// still collapse into one.
bool is_invisible(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

// The no-break space U+00A0 is not in the set, so it is kept and never collapsed.
bool is_collapsible_space(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

enum class CaseMapping { Upper, Lower };

void append_mapped(std::string& out, char32_t c, CaseMapping mapping) {
    // The root locale keeps the result independent of the user's language. A mapping may change
    // the length, as when the German sharp s becomes "SS".
    icu::UnicodeString text(static_cast<UChar32>(c));
    if (mapping == CaseMapping::Upper) text.toUpper(icu::Locale::getRoot());
    else text.toLower(icu::Locale::getRoot());
    text.toUTF8String(out);
}

// Looks at what has been written so far and not at the current text node, so a word split over two
// elements, "he" and "llo", is capitalised once, as "Hello".
bool starts_word(const InlineBuilder& builder) {
    if (builder.pending_space || builder.text.empty()) return true;
    return !unicode::is_alphanumeric(utf8_char_before(builder.text, builder.text.size()).value);
}

void write_transformed(InlineBuilder& builder, std::string_view bytes, char32_t c, TextTransform transform) {
    switch (transform) {
    case TextTransform::None: builder.text.append(bytes); break;
    case TextTransform::Uppercase: append_mapped(builder.text, c, CaseMapping::Upper); break;
    case TextTransform::Lowercase: append_mapped(builder.text, c, CaseMapping::Lower); break;
    case TextTransform::Capitalize:
        if (starts_word(builder)) append_mapped(builder.text, c, CaseMapping::Upper);
        else builder.text.append(bytes);
        break;
    }
}

void write_preserved(InlineBuilder& builder, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        const std::string_view bytes = text.substr(at, c.size);
        at += c.size;
        if (c.value == 0x09) builder.text.append("    ");
        else if (c.value == 0x0A) {
            builder.text += '\n';
            builder.saw_line_break = true;
        } else if (c.value != 0x0D && !is_invisible(c.value)) {
            builder.text.append(bytes);
        }
    }
}

void write_collapsed(InlineBuilder& builder, std::string_view text, TextTransform transform) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        const std::string_view bytes = text.substr(at, c.size);
        at += c.size;
        if (is_collapsible_space(c.value)) {
            // The first space of a series is written at once and the flag suppresses the rest, so
            // "a " followed by " b" from another element gives "a b". The flag starts out true,
            // which drops spaces at the start of a paragraph.
            if (!builder.pending_space) {
                builder.text += ' ';
                builder.pending_space = true;
            }
        } else if (!is_invisible(c.value)) {
            write_transformed(builder, bytes, c.value, transform);
            builder.pending_space = false;
        }
    }
}

void tally_size(InlineBuilder& builder, float font_size, std::uint64_t bytes) {
    for (auto& [size, count] : builder.size_tally) {
        // Sizes are floats, so nearly equal ones share an entry.
        if (std::fabs(size - font_size) < 0.01f) {
            count += bytes;
            return;
        }
    }
    builder.size_tally.emplace_back(font_size, bytes);
}

}  // namespace

// The link takes part in the comparison, so one run never spans two different links; the link
// ranges in take_styled_text rely on that.
bool same_run_style(const RunStyle& a, const RunStyle& b) {
    return a.font_weight == b.font_weight && a.italic == b.italic && a.underline == b.underline &&
           a.line_through == b.line_through && a.monospace == b.monospace && a.quote == b.quote &&
           css::same_color(a.color, b.color) && css::same_color(a.background, b.background) && a.link == b.link;
}

void push_text(InlineBuilder& builder, std::string_view text, const RunStyle& style, float font_size,
               bool preserve_white_space, TextTransform transform) {
    if (text.empty()) return;
    const std::size_t before = builder.text.size();
    if (preserve_white_space) write_preserved(builder, text);
    else write_collapsed(builder, text, transform);
    // The growth of the string is measured, because collapsing, dropped characters and case
    // mapping make it differ from the input length. When nothing was written, neither a run nor a
    // tally entry is added.
    const std::uint64_t written = builder.text.size() - before;
    if (written == 0) return;
    tally_size(builder, font_size, written);
    append_run(builder, written, style);
}

// Setting pending_space drops spaces that follow the break. The break is not tallied, so it has no
// say in the paragraph's font size.
void push_line_break(InlineBuilder& builder, const RunStyle& style) {
    builder.text += '\n';
    append_run(builder, 1, style);
    builder.pending_space = true;
    builder.saw_line_break = true;
}

void push_inline_item(InlineBuilder& builder, InlineItem item) {
    if (auto text = take_styled_text(builder, false)) builder.items.emplace_back(std::move(*text));
    builder.items.push_back(std::move(item));
    // A space right after an image or box separates it from the next word, so it must not be
    // swallowed.
    builder.pending_space = false;
}

void append_run(InlineBuilder& builder, std::uint64_t length, const RunStyle& style) {
    if (!builder.runs.empty() && same_run_style(builder.runs.back().style, style)) builder.runs.back().len += length;
    else builder.runs.push_back({length, style});
}

std::optional<StyledText> take_styled_text(InlineBuilder& builder, bool at_paragraph_end) {
    std::string text = std::move(builder.text);
    std::vector<TextRun> runs = std::move(builder.runs);
    // A moved-from string or vector has no specified content, so both are cleared for reuse. The
    // size tally stays, as it belongs to the whole paragraph.
    builder.text.clear();
    builder.runs.clear();
    const bool saw_line_break = builder.saw_line_break;
    builder.saw_line_break = false;

    const auto trim_spaces = [&] {
        while (text.ends_with(' ')) text.pop_back();
    };
    trim_spaces();
    // A final break only ends its line, so one is removed: "a" with one br gives "a", and with two
    // it keeps one line break. Before an inline item the break stays, since the item goes on the
    // new line.
    if (at_paragraph_end && text.ends_with('\n')) {
        text.pop_back();
        trim_spaces();
    }
    // The runs still cover the trimmed bytes and are cut from the front: runs of 5 and 3 over a
    // text trimmed from 8 to 4 bytes become 4 and 0, and the empty one is erased.
    std::uint64_t left = text.size();
    std::erase_if(runs, [&](TextRun& run) {
        run.len = std::min(run.len, left);
        left -= run.len;
        return run.len == 0;
    });
    if (text.empty()) {
        // A paragraph made of nothing but a break becomes a single space, so the blank line
        // survives. Plain white space gives nothing.
        if (!(at_paragraph_end && saw_line_break)) return std::nullopt;
        return StyledText{{TextRun{1, RunStyle{}}}, {}, share_text(" "), nullptr};
    }
    StyledText out;
    std::uint64_t offset = 0;
    for (const TextRun& run : runs) {
        if (run.style.link) {
            // Adjoining runs of one link merge, so a link with a bold part in runs of 3 and 4
            // bytes gives one range from 0 to 7. The test on the end keeps two uses of a link
            // apart when other text lies between them.
            if (!out.link_ranges.empty() && out.link_ranges.back().link == *run.style.link &&
                out.link_ranges.back().end == offset)
                out.link_ranges.back().end = offset + run.len;
            else
                out.link_ranges.push_back({offset, offset + run.len, *run.style.link});
        }
        offset += run.len;
    }
    out.runs = std::move(runs);
    out.text = share_text(std::move(text));
    return out;
}

}  // namespace quillery
