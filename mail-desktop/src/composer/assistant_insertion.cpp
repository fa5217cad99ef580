/*
 * Moves the assistant's latest draft into the composer's body, by one of two routes chosen from
 * the last request. A rewrite replaces the remembered passage, or goes in at the caret, and
 * remembers its new range for the next rewrite. Other drafts replace the written part of the body
 * and may fill in a blank subject. Both routes go through one replacing step, which leaves the new
 * text selected.
 */
#include "composer/assistant_insertion.h"

#include "assistant/assistant_text.h"
#include "compose/compose_prompts.h"
#include "composer/composer.h"
#include "composer/composer_window.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "rich/markdown_marks.h"
#include "text/quoted_reply.h"

#include <algorithm>

namespace quillery {

namespace {

bool on_boundary(std::string_view text, std::size_t offset) {
    // The end of the text counts as a boundary; elsewhere the byte must not be a UTF-8
    // continuation byte (10xxxxxx).
    return offset == text.size() || (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
}

bool still_there(std::string_view body, const SelectedPassage& passage) {
    // The bounds are tested first because substr throws when its start lies past the end.
    // Comparing the text catches edits that shifted the passage.
    return passage.start <= passage.end && passage.end <= body.size() && on_boundary(body, passage.start) &&
           on_boundary(body, passage.end) && body.substr(passage.start, passage.end - passage.start) == passage.text;
}

bool is_answer(const Composer& composer) {
    return composer.kind == ComposerKind::Reply || composer.kind == ComposerKind::ReplyAll ||
           composer.kind == ComposerKind::Forward || composer.original.has_value();
}

// Replaces the range by the marked text, keeping a line break before what
// follows, and leaves the inserted text selected; its start is returned.
std::size_t replace_range(TextInput& body, ByteRange range, MarkedText marked, bool keep_break) {
    // Measured before the break is appended, so the final selection covers the draft without the
    // added blank line.
    const std::size_t length = marked.text.size();
    const std::string_view rest = std::string_view(body.text()).substr(range.end);
    if (keep_break && !rest.empty() && !rest.starts_with('\n')) {
        marked.text += "\n\n";
        // The marks have to grow by the same two bytes as the text to stay aligned with it.
        marked.marks.splice_marks(length, length, RichText::plain(2));
    }
    body.select_range(range.start, range.end);
    body.insert_rich_text(marked.text, marked.marks);
    body.select_range(range.start, range.start + length);
    return range.start;
}

}  // namespace

ByteRange passage_target(std::string_view body, const SelectedPassage& passage, std::size_t caret) {
    if (still_there(body, passage)) return {passage.start, passage.end};
    if (!passage.text.empty()) {
        const std::size_t first = body.find(passage.text);
        // Searching again from first + 1 also catches overlapping repeats. If "b" was stored at 2
        // to 3 and the body is now "xx a b", the one match gives {5, 6}; in "b a b" the match is
        // ambiguous and the caret is used.
        if (first != std::string_view::npos && body.find(passage.text, first + 1) == std::string_view::npos)
            return {first, first + passage.text.size()};
    }
    // The caret may lie beyond a body that has since become shorter.
    caret = std::min(caret, body.size());
    return {caret, caret};
}

ByteRange written_part(std::string_view body, bool answer) {
    if (!answer) return {0, body.size()};
    const std::size_t quote = quoted_reply_offset(body);
    // An offset equal to the size means that no quoted block or signature was found.
    if (quote == body.size()) return {0, body.size()};
    // In "Hi\n\n> x" with the quotation at 4, the range is {0, 2}. The line breaks stay in the
    // body, so replace_range adds none; with nothing written above the quotation, it does.
    return {0, unicode::trim_end(body.substr(0, quote)).size()};
}

void insert_assistant_draft(Composer& composer) {
    if (!composer.assistant) return;
    AssistantState& state = *composer.assistant;
    const AssistantMessage* draft = last_written_draft(state);
    if (!draft) return;
    // Takes the stored passage out of the state, so an old range cannot be applied twice; the
    // rewrite branch stores a new one.
    const std::optional<SelectedPassage> passage = std::exchange(state.selection, std::nullopt);
    const bool rewrite = std::holds_alternative<assistant_request::Rewrite>(state.last_request);
    TextInput& body = *composer.body;
    if (rewrite) {
        MarkedText marked = parse_markdown(unicode::trim(draft->text));
        const ByteRange target = passage ? passage_target(body.text(), *passage, body.caret()) : ByteRange{body.caret(), body.caret()};
        const std::size_t start = replace_range(body, target, marked, false);
        // replace_range took its own copy of marked, so this text is still the draft as parsed.
        state.selection = SelectedPassage{marked.text, start, start + marked.text.size()};
    } else {
        const GeneratedEmail email = parse_generated_email(draft->text);
        // A subject the user has already typed is kept.
        if (email.subject && unicode::is_blank(composer.subject->text())) composer.subject->set_input_text(*email.subject);
        replace_range(body, written_part(body.text(), is_answer(composer)), parse_markdown(email.body), true);
    }
    // Appended after the last use of draft, which points into the state that this call changes.
    push_assistant_message(state, tr("Fatto: è nel messaggio. Puoi modificarla lì o chiedermi altri cambiamenti."));
    if (composer.window) focus_composer_body(composer, *composer.window);
    composer.notify();
}

}  // namespace quillery
