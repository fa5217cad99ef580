/*
 * Draws one styled text as a single element, with its links, hover underline, selection and
 * accessible description. render_styled_text turns the runs into highlights, merges the selection
 * into them, registers the text and attaches the link handlers. Those handlers run later: they use
 * the BlockLayout shared with the element to map a pointer position to a byte and then to a link.
 * Link ranges and runs count UTF-8 bytes, while the shaped layout and the accessible parts count
 * UTF-16 units, so offsets are converted wherever the two meet.
 */
#include "mail_html/mail_colors.h"
#include "mail_html/open_mail_link.h"
#include "mail_html/render_context.h"
#include "qui/text.h"
#include "qui/text_analysis.h"
#include "qui/window.h"
#include "input/utf8_offsets.h"

namespace quillery {

namespace {

// Weights of the document's variable font for CSS weights other than 400.
std::optional<int> drawn_weight(std::uint16_t weight) {
    // No value means that the surrounding weight stays in force. Otherwise 300 is drawn as 380,
    // 500 as 480, 600 as 560 and 700 as 640.
    if (weight == 400) return std::nullopt;
    if (weight < 450) return 380;
    if (weight < 550) return 480;
    if (weight < 650) return 560;
    return 640;
}

// Runs store only lengths, so positions are added up on the way: runs of 5 and 3 bytes become the
// ranges 0 to 5 and 5 to 8, in order and without gaps.
std::vector<StyledRange> run_highlights(const MailRenderContext& context, const StyledText& text) {
    std::vector<StyledRange> ranges;
    ranges.reserve(text.runs.size());
    std::size_t offset = 0;
    for (const TextRun& run : text.runs) {
        const RunStyle& style = run.style;
        qui::TextStyle highlight;
        highlight.color = mail_text_color(context.theme, style.color, style.link, style.quote);
        highlight.font_weight = drawn_weight(style.font_weight);
        if (style.italic) highlight.italic = true;
        highlight.background = mail_background_color(context.theme, style.background);
        // style.link has to be tested first. With nothing hovered both sides are empty and compare
        // equal, which would underline all text that has no link. The match is by link index, so
        // each run of that link is underlined together.
        const bool hovered = style.link && context.hovered_link == style.link;
        if (style.underline || hovered) highlight.underline = true;
        if (style.line_through) highlight.strikethrough = true;
        if (style.monospace) highlight.font_family = context.monospace_family;
        const std::size_t end = offset + static_cast<std::size_t>(run.len);
        ranges.push_back({offset, end, std::move(highlight)});
        offset = end;
    }
    return ranges;
}

// The byte offset of the text under a window point, from the block's last layout.
std::optional<std::size_t> byte_at(const BlockLayout& layout, const std::string& text, QPointF point) {
    // Before the first layout nothing is shaped, so there is no position to report. The point is
    // in window coordinates and is made relative to the block before the lookup.
    if (!layout.shaped || !layout.bounds.contains(point)) return std::nullopt;
    const int index = layout.shaped->index_for_position(point - layout.bounds.topLeft());
    return utf8_offset_of_utf16(text, index);
}

// Ranges are half open, so byte 4 is outside a link from 0 to 4. If ranges overlap, the first one
// wins.
std::optional<std::uint32_t> link_at(const std::vector<LinkRange>& ranges, std::optional<std::size_t> position) {
    if (!position) return std::nullopt;
    for (const LinkRange& range : ranges)
        if (range.start <= *position && *position < range.end) return range.link;
    return std::nullopt;
}

void set_hovered(HoveredLink& state, std::optional<std::uint32_t> link, qui::Window& window) {
    // Without this check each mouse move over the text would ask the window for another frame.
    if (state.link == link) return;
    state.link = link;
    window.notify();
}

void add_link_handlers(MailRenderContext& context, qui::Text& element, const StyledText& text,
                       const BlockLayoutHandle& layout) {
    element.set_element_id(context.next_element_id("html-text"));
    element.style().cursor = qui::Cursor::Pointer;
    // The handlers run after this function has returned, so they capture copies and shared
    // pointers. A reference to text would dangle, above all for the temporary made by
    // without_first_byte.
    const SharedText content = text.text;
    const std::vector<LinkRange> ranges = text.link_ranges;
    const SharedMailDocument document = context.document;
    const std::shared_ptr<HoveredLink> hover = context.hover_state;
    qui::Interactivity& events = element.interactivity();
    events.mouse_move.push_back({qui::DispatchPhase::Bubble, std::nullopt,
                                 [=](const qui::MouseMoveEvent& event, qui::Window& window) {
                                     set_hovered(*hover, link_at(ranges, byte_at(*layout, *content, event.position)), window);
                                 }});
    // Moves outside the element do not clear the link through the handler above, so leaving it has
    // to do so.
    events.hover.push_back([hover](bool inside, qui::Window& window) {
        if (!inside) set_hovered(*hover, std::nullopt, window);
    });
    events.click.push_back([=](const qui::ClickEvent& event, qui::Window& window) {
        const auto press = byte_at(*layout, *content, event.down.position);
        const auto release = byte_at(*layout, *content, event.up.position);
        // Press and release must both lie in the same link. With links at 0 to 5 and 10 to 15,
        // pressing at 3 and releasing at 12 opens nothing, so dragging across links to select text
        // does not follow one.
        if (!press || !release) return;
        for (const LinkRange& range : ranges) {
            const bool inside = range.start <= *press && *press < range.end && range.start <= *release &&
                                *release < range.end;
            if (inside && range.link < document->links.size()) open_mail_link(*document->links[range.link], window);
        }
    });
}

// One character outside the range, such as a trailing space, is enough to make this false; an end
// beyond the text is accepted.
bool is_one_link(const StyledText& text) {
    return text.link_ranges.size() == 1 && text.link_ranges.front().start == 0 &&
           text.link_ranges.front().end >= text.text->size();
}

// Each link of a text as a part of its own, named by its words (or, when it
// has none, by where it leads).
qui::InlineParts link_parts_of(const StyledText& text, const SharedMailDocument& document) {
    auto parts = std::make_shared<std::vector<qui::InlinePart>>();
    const std::string_view content = *text.text;
    Utf16Counter utf16(content);
    for (const LinkRange& range : text.link_ranges) {
        // Leaves out links with an unknown index and ranges that are empty or run past the text,
        // so the substr below stays within bounds.
        if (range.link >= document->links.size() || range.end > content.size() || range.start >= range.end) continue;
        const SharedText target = document->links[range.link];
        qui::InlinePart part;
        // simplified() trims the name and folds line breaks into single spaces. A link around
        // nothing but white space comes out empty and is named by its target.
        part.name = QString::fromUtf8(content.substr(range.start, range.end - range.start)).simplified();
        if (part.name.isEmpty()) part.name = QString::fromStdString(*target);
        part.begin = utf16.length_to(range.start);
        part.end = utf16.length_to(range.end);
        part.press = [target](qui::Window& window) { open_mail_link(*target, window); };
        part.target = QString::fromStdString(*target);
        parts->push_back(std::move(part));
    }
    return parts;
}

}  // namespace

// identity is the key under which things about this text are remembered between frames; by default
// it is the address of the text's string. A caller that passes a string made just for this call
// has to supply a key that lasts.
qui::AnyElement render_styled_text(MailRenderContext& context, const StyledText& text, const void* identity) {
    // start is this text's place in the selection pass and is handed back when the text is
    // registered below, so both calls must be given the same string.
    auto [start, ranges] = selection_runs(context.selection, *text.text, run_highlights(context, text));
    // One layout object is shared by the element, the selection and the link handlers, so all of
    // them measure against the same shaped text.
    auto layout = std::make_shared<BlockLayout>();
    std::vector<qui::TextRun> runs = text_runs(*text.text, ranges);
    qui::Text element = qui::styled_text(
        text.display ? text.display->text() : QString::fromUtf8(text.text->data(), static_cast<qsizetype>(text.text->size())),
        runs);
    register_selection_block(context.selection, start, text.text, !context.continuation, layout);
    if (!text.link_ranges.empty()) add_link_handlers(context, element, text, layout);
    // Read as a paragraph, with its links as parts of their own; a paragraph
    // that is one link is that link.
    const bool one_link = is_one_link(text);
    element.interactivity().role = one_link ? qui::AccessibleRole::Link : qui::AccessibleRole::StaticText;
    if (one_link && text.link_ranges.front().link < context.document->links.size())
        element.interactivity().accessible.target =
            QString::fromStdString(*context.document->links[text.link_ranges.front().link]);
    if (!one_link && !text.link_ranges.empty()) {
        qui::InlineParts made;
        // With a memory, parts refers to the remembered slot, so filling it here saves the work in
        // later frames. Without one, the local value is used for this frame only.
        qui::InlineParts& parts = context.memory ? context.memory->link_parts(identity ? identity : text.text.get()) : made;
        if (!parts) parts = link_parts_of(text, context.document);
        element.interactivity().inline_parts = parts;
    }
    return mail_text_element(std::move(element), std::move(runs), identity ? identity : text.text.get(), text.display,
                             std::move(layout), context.shapes);
}

}  // namespace quillery
